// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The drill worked with the keyboard alone: every step below is a key sent to
// the window that has the focus, as a keyboard would send it, with access
// keys, Tab and Enter; the checks only look.
#include <QComboBox>
#include <QMessageBox>
#include <QScopeGuard>
#include <QtTest>

#include <functional>
#include <vector>

#include "app/start.h"
#include "app/unit1.h"
#include "engine/unit4.h"
#include "platform/application.h"
#include "platform/winhelp.h"
#include "tests/support/drive.h"
#include "tests/support/quiet_log.h"
#include "tools/unit2.h"
#include "ui/unit3.h"
#include "ui/unit5.h"

using namespace vcl;

namespace {

// Keys go where a keyboard's go: to the focused control of the active window.
void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(static_cast<QWidget*>(nullptr), k, mods);
}

void type(const QString& text)
{
    QTest::keyClicks(static_cast<QWidget*>(nullptr), text);
}

// The control that has the focus; a combo box for the field inside it.
QWidget* focused()
{
    QWidget* w = QApplication::focusWidget();
    if (w && qobject_cast<QComboBox*>(w->parentWidget())) return w->parentWidget();
    return w;
}

// Tab once for every control of the window: the focus goes round in the
// given order and comes back where it started.
void tabRound(const std::vector<QWidget*>& order)
{
    const auto start = std::find(order.begin(), order.end(), focused());
    QVERIFY2(start != order.end(), qPrintable(focused() ? focused()->metaObject()->className() : "none"));
    const size_t first = static_cast<size_t>(start - order.begin());
    for (size_t step = 1; step <= order.size(); ++step) {
        key(Qt::Key_Tab);
        QCOMPARE(focused(), order[(first + step) % order.size()]);
    }
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

    std::vector<std::string> helpTopics;
    bool inOptions = false, inExercise = false;

    void optionsDialog()
    {
        inOptions = true;
        QTRY_VERIFY(Form3->isActiveWindow());
        QCOMPARE(focused(), static_cast<QWidget*>(Form3->ComboBox1));
        // The shown field's text is selected: a typed count replaces it.
        type("4");
        QCOMPARE(Form3->ComboBox1->Text(), std::string("4"));
        key(Qt::Key_Tab);
        type("15");
        QCOMPARE(Form3->ComboBox2->Text(), std::string("15"));
        tabRound({Form3->ComboBox1, Form3->ComboBox2, Form3->Button1, Form3->Button2, Form3->Button3});

        drive::inModal([] { key(Qt::Key_S, Qt::AltModifier); }, Form5, [] { Form5->setModalResult(mrOk); },
                       [this] { exerciseWindow(); });

        // Back from the exercises, ready for the next run.
        QTRY_VERIFY(Form3->isActiveWindow());
        QCOMPARE(Form3->ComboBox1->Text(), std::string("2"));
        QCOMPARE(Form3->ComboBox2->Text(), std::string("10"));
        key(Qt::Key_A, Qt::AltModifier);
    }

    void exerciseWindow()
    {
        inExercise = true;
        QTRY_VERIFY(Form5->isActiveWindow());
        // 4 terms, the limit raised from 15 to 20 for the mixed drill.
        QVERIFY(Form5->zaehler4->isVisible() && !Form5->zaehler5->isVisible());
        QCOMPARE(Form3->ComboBox2->Text(), std::string("20"));
        QCOMPARE(focused(), static_cast<QWidget*>(Form5->Edit1->lineEdit()));

        for (uint32_t i = 0; i < 6; ++i) {
            const auto& a = Unit4::aufgabe;
            const bool richtig = i != 1 && i != 4;
            type(QString::number(richtig ? a.ergebnis_zaehler : a.ergebnis_zaehler + 1));
            key(Qt::Key_Tab);
            QCOMPARE(focused(), static_cast<QWidget*>(Form5->Edit2->lineEdit()));
            type(QString::number(a.ergebnis_nenner));
            // Twice from the main button, reached with Tab: the space bar
            // once, Enter once, each checking and then going on.
            const Qt::Key go = i == 3 ? Qt::Key_Space : Qt::Key_Return;
            if (i == 3 || i == 5) {
                key(Qt::Key_Tab);
                QCOMPARE(focused(), static_cast<QWidget*>(Form5->Button1));
            }
            key(go);
            QVERIFY(!Unit5::wartet_auf_ergebnis);
            QCOMPARE(Form5->Label1->text(), richtig ? QString("RICHTIG") : QString("FALSCH"));
            QCOMPARE(Unit5::anzahl_aufgaben, i + 1);

            // Again: the next exercise, the focus in the numerator.
            key(go);
            QVERIFY(Unit5::wartet_auf_ergebnis);
            QCOMPARE(focused(), static_cast<QWidget*>(Form5->Edit1->lineEdit()));
            QVERIFY(Form5->Edit1->text().isEmpty() && Form5->Edit2->text().isEmpty());
        }
        QCOMPARE(Unit5::anzahl_richtig, 4u);
        QCOMPARE(Form5->StatusBar1->panelText(0), std::string("4 von 6 gleich 67%"));

        tabRound({Form5->Button1, Form5->Button2, Form5->Button3, Form5->Edit1->lineEdit(), Form5->Edit2->lineEdit()});
        key(Qt::Key_H, Qt::AltModifier);
        QCOMPARE(helpTopics, std::vector<std::string>{"test_add"});
        QVERIFY(Form5->isModal());
        key(Qt::Key_A, Qt::AltModifier);
    }

private slots:
    void initTestCase()
    {
        quietOffscreenLog();
        rtl::SetCommandLine({"zelmo", "adfree"});
        rtl::RandSeed(20261217);
        int argc = 0;
        Application.Initialize(argc, nullptr);
        zelmo_vorbereiten();
        Application.setMessageBoxHandler([](const std::string&, const std::string&, int) { return IDOK; });
        rtl::setWinHelpHandler([this](QWidget*, const std::string&, unsigned command, quintptr data) {
            if (command == rtl::HELP_COMMAND) {
                const std::string jump = reinterpret_cast<const char*>(data);
                const auto from = jump.find(",\"") + 2;
                helpTopics.push_back(jump.substr(from, jump.rfind('"') - from));
            }
            return true;
        });
        Form1->Show();
    }

    void cleanupTestCase()
    {
        Application.Reset();
        rtl::setWinHelpHandler({});
    }

    void drillByKeyboardAlone()
    {
        QTRY_VERIFY(Form1->isActiveWindow());
        QCOMPARE(focused(), static_cast<QWidget*>(Form1->Button3));
        tabRound({Form1->Button3, Form1->Button4, Form1->Button6, Form1->Button2, Form1->Button5, Form1->Button1});

        drive::inModal([] { key(Qt::Key_V, Qt::AltModifier); }, Form3, [] { Form3->setModalResult(mrOk); },
                       [this] { optionsDialog(); });
        QVERIFY(inOptions && inExercise);

        // Back in the main menu, which takes the keys again.
        QTRY_VERIFY(Form1->isActiveWindow());
        QVERIFY(!Form3->isVisible() && !Form5->isVisible());
        QCOMPARE(Unit4::uebung_titel, std::string("Übung von gemischten Aufgaben"));
    }

    void factorisationByKeyboardAlone()
    {
        QTRY_VERIFY(Form1->isActiveWindow());
        const auto zerlegen = [](const std::function<void()>& body) {
            drive::inModal([] { key(Qt::Key_Z, Qt::AltModifier); }, Form2, [] { Form2->setModalResult(mrOk); }, body);
        };
        zerlegen([&] {
            QTRY_VERIFY(Form2->isActiveWindow());
            QCOMPARE(focused(), static_cast<QWidget*>(Form2->Edit1->lineEdit()));
            tabRound({Form2->Edit1->lineEdit(), Form2->Button1, Form2->Button2, Form2->Button3});
            type("360");
            key(Qt::Key_Return);
            QCOMPARE(Form2->Label3->text(), QString("2 x 2 x 2 x 3 x 3 x 5"));
            key(Qt::Key_Tab);
            QCOMPARE(focused(), static_cast<QWidget*>(Form2->Button1));
            key(Qt::Key_Return);
        });
        QTRY_VERIFY(Form1->isActiveWindow());

        // Opened again: the focus is back on "Zurück"; Shift+Tab goes to the
        // number with its text selected, so a new number replaces it.
        zerlegen([&] {
            QTRY_VERIFY(Form2->isActiveWindow());
            QCOMPARE(focused(), static_cast<QWidget*>(Form2->Button1));
            key(Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(focused(), static_cast<QWidget*>(Form2->Edit1->lineEdit()));
            type("12");
            key(Qt::Key_Return);
            QCOMPARE(Form2->Label3->text(), QString("2 x 2 x 3"));
            key(Qt::Key_Tab);
            key(Qt::Key_Space);
        });
        QTRY_VERIFY(Form1->isActiveWindow());
        QVERIFY(!Form2->isVisible());
    }

    // Enter on the focused "&Starten" starts the drill. The key comes up in
    // the exercise window, where it checks nothing: the answer is awaited.
    void enterOnStarten()
    {
        QTRY_VERIFY(Form1->isActiveWindow());
        bool started = false;
        drive::inModal([] { key(Qt::Key_A, Qt::AltModifier); }, Form3, [] { key(Qt::Key_A, Qt::AltModifier); }, [&] {
            QTRY_VERIFY(Form3->isActiveWindow());
            // The dialog keeps its focus from one showing to the next.
            for (int i = 0; i < 5 && focused() != Form3->Button1; ++i) key(Qt::Key_Tab);
            QCOMPARE(focused(), static_cast<QWidget*>(Form3->Button1));
            drive::inModal([] { QTest::keyPress(static_cast<QWidget*>(nullptr), Qt::Key_Return); }, Form5,
                           [] { key(Qt::Key_A, Qt::AltModifier); },
                           [&] {
                               started = true;
                               QTRY_VERIFY(Form5->isActiveWindow());
                               QCOMPARE(focused(), static_cast<QWidget*>(Form5->Edit1->lineEdit()));
                               QTest::keyRelease(static_cast<QWidget*>(nullptr), Qt::Key_Return);
                               QVERIFY(Unit5::wartet_auf_ergebnis);
                               QCOMPARE(Unit5::anzahl_aufgaben, 0u);
                               QCOMPARE(Form5->Label1->text(), QString());
                           });
            QTRY_VERIFY(Form3->isActiveWindow());
        });
        QVERIFY(started);
        QTRY_VERIFY(Form1->isActiveWindow());
    }

    // The factorisation window's messages in the real message box, not a
    // stand-in: Enter closes it, the keys are back in the number field, and
    // the key coming up there does not bring the message again.
    void enterClosesTheMessageBox_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::newRow("out of range") << "1000" << "Zahl x muß im Bereich 1 < x < 1000 liegen." << "Hinweis..."
                                      << int(QMessageBox::NoIcon);
        QTest::newRow("not a number") << "12a" << "'12a' ist kein gültiger Integerwert." << "Vadivaduvevud"
                                      << int(QMessageBox::Critical);
    }

    void enterClosesTheMessageBox()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        Application.setMessageBoxHandler({});
        const auto standIn = qScopeGuard(
            [] { Application.setMessageBoxHandler([](const std::string&, const std::string&, int) { return IDOK; }); });

        // Watches for message boxes while the window is open: the first one
        // is read and answered with Enter, any later one is counted and shut.
        int boxes = 0;
        bool closedByEnter = false;
        QString shownText, shownCaption;
        int shownIcon = -1;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->property("zelmo_seen").toBool()) return;
            box->setProperty("zelmo_seen", true);
            if (++boxes > 1) {
                box->done(0);
                return;
            }
            // A box that a failed check leaves open is shut, so that the
            // test ends with its message.
            const auto shut = qScopeGuard([box] {
                if (box->isVisible()) box->done(0);
            });
            shownText = box->text();
            shownCaption = box->windowTitle();
            shownIcon = int(box->icon());
            QTRY_VERIFY(box->isActiveWindow());
            QTest::keyPress(static_cast<QWidget*>(nullptr), Qt::Key_Return);
            QTRY_VERIFY(!box->isVisible());
            closedByEnter = true;
        });
        watch.start();

        QTRY_VERIFY(Form1->isActiveWindow());
        drive::inModal([] { key(Qt::Key_Z, Qt::AltModifier); }, Form2, [] { Form2->setModalResult(mrOk); }, [&] {
            QTRY_VERIFY(Form2->isActiveWindow());
            Form2->Edit1->setText("6");
            Form2->Button2->click();
            QCOMPARE(Form2->Label3->text(), QString("2 x 3"));
            Form2->Edit1->lineEdit()->setFocus();
            QCOMPARE(focused(), static_cast<QWidget*>(Form2->Edit1->lineEdit()));
            Form2->Edit1->setText(input);
            key(Qt::Key_Return);
            QVERIFY(closedByEnter);
            QCOMPARE(shownText, text);
            QCOMPARE(shownCaption, caption);
            QCOMPARE(shownIcon, icon);
            // The keys are back where they were, also where no window
            // manager hands them back (here, or an X display without one).
            QTRY_VERIFY_WITH_TIMEOUT(
                Form2->isActiveWindow() && focused() == static_cast<QWidget*>(Form2->Edit1->lineEdit()), 2000);
            // The Enter that closed the box comes up in the number field.
            QTest::keyRelease(Form2->Edit1->lineEdit(), Qt::Key_Return);
            QCOMPARE(boxes, 1);
            QCOMPARE(Form2->Edit1->text(), input);
            QCOMPARE(Form2->Label3->text(), QString("2 x 3"));
        });
        QCOMPARE(boxes, 1);
        QTRY_VERIFY(Form1->isActiveWindow());
    }
};

QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
