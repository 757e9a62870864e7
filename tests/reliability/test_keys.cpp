// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Keys as a keyboard sends them, to whatever has the focus: Enter on a
// focused button and where its release lands, and keys held down until
// they repeat, with the repeats marked as such or, as X's come on a busy
// machine, unmarked. Every key does its one thing once.
#include <QtTest>

#include "programm.h"

using namespace vcl;

namespace {

QWidget* focused()
{
    return QApplication::focusWidget();
}

// Counts the times a window is shown by the program.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget* w) { w->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !e->spontaneous()) ++shown;
        return false;
    }
};

} // namespace

class KeysTest : public QObject {
    Q_OBJECT

    probe::Recorder rec;

    // The two ways the repeats of a held key arrive.
    static void repeats_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("repeats marked") << int(probe::Repeats::flagged);
        QTest::newRow("repeats unmarked") << int(probe::Repeats::unflagged);
    }

    static probe::Repeats repeats()
    {
        QFETCH(int, how);
        return probe::Repeats(how);
    }

    // The exercise window of the addition drill, with one right answer checked.
    static void inCheckedExercise(const std::function<void()>& body)
    {
        drive::inDrill(Form1->Button3, [&] {
            drive::inExercise("2", "10", [&] {
                QTRY_VERIFY(Form5->isActiveWindow());
                QVERIFY(probe::exercise(true));
                Form5->Edit1->setFocus();
                probe::type(Form5->Edit1->lineEdit(), QString::number(Unit4::aufgabe.ergebnis_zaehler));
                Form5->Edit2->setFocus();
                probe::type(Form5->Edit2->lineEdit(), QString::number(Unit4::aufgabe.ergebnis_nenner));
                probe::keyClick(Form5->Edit2->lineEdit(), Qt::Key_Return, Qt::NoModifier, "\r");
                QCOMPARE(Form5->StatusBar1->panelText(0), std::string("2 von 2 gleich 100%"));
                body();
            });
        });
    }

private slots:
    void initTestCase()
    {
        probe::initialise();
        rtl::RandSeed(4711);
        rec.install();
        probe::startProgram({"zelmo", "adfree"});
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }

    void cleanupTestCase() { probe::endProgram(); }

    void init()
    {
        rec.clear();
        Form1->activateWindow();
        QTRY_VERIFY(Form1->isActiveWindow());
    }

    // Enter, main or keypad, on the focused main button presses it once, on
    // the press; its release then reaches the numerator field of the next
    // exercise, or the field the check leaves focused, and changes nothing.
    void enterOnFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
    }

    void enterOnFocusedButton()
    {
        QFETCH(int, key);
        QFETCH(bool, keypad);
        const Qt::KeyboardModifiers mods = keypad ? Qt::KeypadModifier : Qt::NoModifier;
        inCheckedExercise([&] {
            // "&Weiter": the next exercise, the score as it was.
            Form5->Button1->setFocus();
            QCOMPARE(Form5->Button1->text(), QString("&Weiter"));
            probe::key(focused(), true, key, mods, "\r");
            QVERIFY(Unit5::wartet_auf_ergebnis);
            QCOMPARE(focused(), static_cast<QWidget*>(Form5->Edit1->lineEdit()));
            probe::key(focused(), false, key, mods, "\r");
            QVERIFY(Unit5::wartet_auf_ergebnis);
            QCOMPARE(Unit5::anzahl_aufgaben, 2u);
            QCOMPARE(Form5->StatusBar1->panelText(0), std::string("2 von 2 gleich 100%"));
            QVERIFY(Form5->Label1->text().isEmpty());

            // "&Ergebnis": one check, and the verdict stays.
            probe::type(Form5->Edit1->lineEdit(), QString::number(Unit4::aufgabe.ergebnis_zaehler));
            Form5->Edit2->setFocus();
            probe::type(Form5->Edit2->lineEdit(), QString::number(Unit4::aufgabe.ergebnis_nenner));
            Form5->Button1->setFocus();
            probe::key(focused(), true, key, mods, "\r");
            QVERIFY(!Unit5::wartet_auf_ergebnis);
            probe::key(focused(), false, key, mods, "\r");
            QVERIFY(!Unit5::wartet_auf_ergebnis);
            QCOMPARE(Form5->Label1->text(), QString("RICHTIG"));
            QCOMPARE(Form5->StatusBar1->panelText(0), std::string("3 von 3 gleich 100%"));
        });
    }

    // Enter held in an answer field: the press repeats, the release comes
    // once, and the answer is checked once.
    void heldEnterInAnswerField_data() { repeats_data(); }

    void heldEnterInAnswerField()
    {
        const probe::Repeats how = repeats();
        inCheckedExercise([&] {
            probe::keyClick(Form5->Edit2->lineEdit(), Qt::Key_Return, Qt::NoModifier, "\r");
            QVERIFY(Unit5::wartet_auf_ergebnis);
            probe::type(Form5->Edit1->lineEdit(), "x");
            bool done = false;
            probe::hold(Qt::Key_Return, Qt::NoModifier, "\r", 12, done, how);
            QTRY_VERIFY(done);
            QVERIFY(!Unit5::wartet_auf_ergebnis);
            QCOMPARE(Form5->Label1->text(), QString("FALSCH"));
            QCOMPARE(Form5->StatusBar1->panelText(0), std::string("2 von 3 gleich 67%"));
        });
    }

    // F1 held: one help request, not one per repeat.
    void heldF1_data() { repeats_data(); }

    void heldF1()
    {
        Form1->Button4->setFocus();
        bool done = false;
        probe::hold(Qt::Key_F1, Qt::NoModifier, QString(), 12, done, repeats());
        QTRY_VERIFY(done);
        QCOMPARE(rec.help.size(), size_t(1));
        QCOMPARE(rec.help[0].command, unsigned(rtl::HELP_CONTEXT));
        QCOMPARE(rec.help[0].data, std::string("6"));
    }

    // An access key held: its button is pressed once. Alt+A opens the
    // options dialog from the main menu; inside it, it is "&Abbrechen",
    // which a repeat would press. The dialog stays open.
    void heldAccessKey_data() { repeats_data(); }

    void heldAccessKey()
    {
        const probe::Repeats how = repeats();
        ShowCounter shows(Form3);
        Form1->Button3->setFocus();
        bool done = false;
        drive::inModal([&] { probe::hold(Qt::Key_A, Qt::AltModifier, "a", 12, done, how); QTRY_VERIFY(done); },
                       Form3, [] { Form3->Button2->click(); },
                       [&] {
                           QTRY_VERIFY(done);
                           QVERIFY(Form3->isVisible());
                           QCOMPARE(Form3->ModalResult(), mrNone);
                       });
        QCOMPARE(shows.shown, 1);
        QVERIFY(Form1->isVisible() && Form1->isEnabled());
    }
};

QTEST_MAIN(KeysTest)
#include "test_keys.moc"
