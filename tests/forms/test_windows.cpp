// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Drives the real windows the way a pupil does: from the main menu through
// the options dialog into the exercise window and back, and the prime
// factorisation window.
#include <QClipboard>
#include <QHash>
#include <QWindow>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <functional>
#include <set>

#include "app/start.h"
#include "app/unit1.h"
#include "engine/unit4.h"
#include "platform/application.h"
#include "platform/winhelp.h"
#include "promo/unit6.h"
#include "tools/unit2.h"
#include "ui/unit3.h"
#include "tests/support/drive.h"
#include "tests/support/quiet_log.h"
#include "ui/unit5.h"

using namespace vcl;

namespace {

// Opens the application's windows through the drive helpers, works their controls with clicks,
// keys and set texts, and compares what the widgets and the variables of Unit4 and Unit5 then
// hold. The tests nest callbacks: a body handed to a drive helper runs while that window is open,
// and checks after the call see the state once it has closed. Start-up happens once, so forms and
// unit variables carry over from test to test, while the recorded message boxes are cleared. The
// test for text fields made on first showing must therefore run before others open those windows.
struct Box {
    std::string text, caption;
    int flags;
};

// The first x beyond the widget, so gaps can be had by plain subtraction: x 8 and width 75 give
// 83. QRect::right() would give one less.
int right(const QWidget* w)
{
    return w->x() + w->width();
}

// Marks in the window and control table for what it leaves open: a
// label's width, which follows its text, and what the exercise layout sets.
constexpr int kText = -1;
// Both marks are negative, so they cannot be mistaken for a real width. As an x, this one also
// leaves the top of a window's corner unchecked.
constexpr int kLaidOut = -2;

// Makes the key and the pointer from the same two words, so they cannot drift apart: NAMED(Form1,
// Button3) gives the key "Form1.Button3" and the pointer Form1->Button3.
#define NAMED(form, control) {QStringLiteral(#form "." #control), form->control}

// The windows' controls by the names the table uses.
QHash<QString, QWidget*> namedControls()
{
    // Built anew on each call from the form pointers as they are then, so it may be called only
    // after start-up has created the forms. A control missing here is looked up as null, which
    // windowsAndControls() reports.
    return {
        NAMED(Form1, Button3), NAMED(Form1, Button4), NAMED(Form1, Button6), NAMED(Form1, Button2),
        NAMED(Form1, Button5), NAMED(Form1, Button1), NAMED(Form2, Label1), NAMED(Form2, Edit1),
        NAMED(Form2, Button2), NAMED(Form2, Label2), NAMED(Form2, Label3), NAMED(Form2, Button1),
        NAMED(Form2, Button3), NAMED(Form3, Label2), NAMED(Form3, ComboBox1), NAMED(Form3, Label3),
        NAMED(Form3, ComboBox2), NAMED(Form3, Button1), NAMED(Form3, Button2), NAMED(Form3, Button3),
        NAMED(Form5, zaehler1), NAMED(Form5, zaehler2), NAMED(Form5, zaehler3), NAMED(Form5, zaehler4),
        NAMED(Form5, zaehler5), NAMED(Form5, nenner1), NAMED(Form5, nenner2), NAMED(Form5, nenner3),
        NAMED(Form5, nenner4), NAMED(Form5, nenner5), NAMED(Form5, linie1), NAMED(Form5, linie2),
        NAMED(Form5, linie3), NAMED(Form5, linie4), NAMED(Form5, linie5), NAMED(Form5, operation1),
        NAMED(Form5, operation2), NAMED(Form5, operation3), NAMED(Form5, operation4), NAMED(Form5, gleich),
        NAMED(Form5, Edit1), NAMED(Form5, Edit2), NAMED(Form5, linie_edit), NAMED(Form5, gleich2),
        NAMED(Form5, vorzeichen), NAMED(Form5, ganz), NAMED(Form5, zaehler), NAMED(Form5, nenner),
        NAMED(Form5, linie_erg), NAMED(Form5, Label1), NAMED(Form5, Button1), NAMED(Form5, Button2),
        NAMED(Form5, Button3), NAMED(Form5, StatusBar1), NAMED(Form6, Label1), NAMED(Form6, Label2),
        NAMED(Form6, Label3), NAMED(Form6, Label4), NAMED(Form6, Label5), NAMED(Form6, Image1),
    };
}

#undef NAMED

TForm* formNamed(const QString& name)
{
    // An unknown name, such as "Form4", gives a null pointer from value(); the callers check for
    // it.
    const QHash<QString, TForm*> forms{{"Form1", Form1}, {"Form2", Form2}, {"Form3", Form3},
                                       {"Form5", Form5}, {"Form6", Form6}};
    return forms.value(name);
}

// Runs body with the window open as the pupil opens it: the exercise window
// with five terms and a checked answer whose solution has a fractional part,
// so that every part of the row is shown; the panel, which "adfree" keeps
// away, shown by hand.
void inWindow(const QString& form, const std::function<void()>& body)
{
    // The main menu has been on the screen since initTestCase(), so nothing has to be opened or
    // closed around the body.
    if (form == "Form1") {
        body();
    } else if (form == "Form2") {
        drive::inFactorisation(body);
    } else if (form == "Form3") {
        drive::inDrill(Form1->Button6, body);
    } else if (form == "Form5") {
        drive::inDrill(Form1->Button6, [&] {
            drive::inExercise("5", "50", [&] {
                // Looks for an exercise whose solution has a fraction line. On the first pass an
                // answer is awaited and one click shows the solution; if it is a whole number, the
                // next pass clicks twice, once for a new exercise and once to check it. The limit
                // of 1000 ends the search in any case; the body then runs without the line and the
                // visibility check fails.
                for (int i = 0; i < 1000 && !Form5->linie_erg->isVisible(); ++i) {
                    // Button1 has two jobs: it checks the answer while wartet_auf_ergebnis is true
                    // and otherwise moves on to the next exercise.
                    if (!Unit5::wartet_auf_ergebnis) Form5->Button1->click();
                    Form5->Button1->click();
                }
                body();
            });
        });
    } else if (form == "Form6") {
        // Shown without a drive helper and hidden again by hand, so that later tests find the
        // panel away. A failed check in the body returns from the body alone, so Hide() is still
        // reached.
        Form6->Show();
        body();
        Form6->Hide();
    }
}

// What is drawn: a text field's font and place are those of the field that
// stands in the control's place.
QWidget* drawn(QWidget* w)
{
    // The inner field's geometry can be compared with the control's place in the table because
    // both have the same coordinates, which textFieldsMadeWhenTheirWindowIsFirstShown() checks for
    // Form2.
    if (auto* edit = qobject_cast<TEdit*>(w)) return edit->lineEdit();
    return w;
}

} // namespace

class WindowsTest : public QObject {
    Q_OBJECT

    std::vector<Box> boxes;

    // Sets the texts directly and then sends Return to the first field, which has the answer
    // checked. Call it while an answer is awaited, and read the solution from Unit4::aufgabe
    // before nextExercise() replaces it.
    static void typeAnswer(const QString& z, const QString& n)
    {
        Form5->Edit1->setText(z);
        Form5->Edit2->setText(n);
        QTest::keyClick(Form5->Edit1->lineEdit(), Qt::Key_Return);
    }

    // Goes on after a verdict with the keypad's Enter in the second field, so that together with
    // typeAnswer() both Enter keys and both fields are used.
    static void nextExercise() { QTest::keyClick(Form5->Edit2->lineEdit(), Qt::Key_Enter, Qt::KeypadModifier); }

private slots:
    void initTestCase()
    {
        quietOffscreenLog();
        rtl::SetCommandLine({"zelmo", "adfree"});
        rtl::RandSeed(20261215);
        int argc = 0;
        Application.Initialize(argc, nullptr);
        zelmo_vorbereiten();
        // Records the box and answers OK at once, so no real box waits for a click and holds up
        // the run. The handler captures this and must not be called once the test object is gone.
        Application.setMessageBoxHandler([this](const std::string& t, const std::string& c, int f) {
            boxes.push_back({t, c, f});
            return IDOK;
        });
        // Accepts help requests and drops them; helpAndAbortKeepState() clicks a help button and
        // needs no more than that.
        rtl::setWinHelpHandler([](QWidget*, const std::string&, unsigned, quintptr) { return true; });
        Form1->Show();
    }

    void cleanupTestCase() { Application.Reset(); }

    // Qt Test calls this before each data row as well, so factorisationErrors() can expect exactly
    // one box per row.
    void init() { boxes.clear(); }

    // The windows opened later make their text fields only when first shown,
    // so start-up lays out no text before the main menu is on the screen.
    void textFieldsMadeWhenTheirWindowIsFirstShown()
    {
        const auto made = [](std::initializer_list<vcl::TWinControl*> controls) {
            return std::all_of(controls.begin(), controls.end(), [](auto* c) { return c->HandleAllocated(); });
        };
        // Not the opposite of made: with two fields of which one exists, both lambdas give false.
        // A half-made window therefore fails either check.
        const auto none = [](std::initializer_list<vcl::TWinControl*> controls) {
            return std::none_of(controls.begin(), controls.end(), [](auto* c) { return c->HandleAllocated(); });
        };
        // Holds only as long as none of the three windows has been shown in this run, which is why
        // this test stands first.
        QVERIFY(none({Form2->Edit1, Form3->ComboBox1, Form3->ComboBox2, Form5->Edit1, Form5->Edit2}));
        drive::inFactorisation([&] {
            QVERIFY(made({Form2->Edit1}));
            // Opening one window must not make the fields of the others; the same is checked for
            // Form5 below, while the options dialog is open.
            QVERIFY(none({Form3->ComboBox1, Form3->ComboBox2, Form5->Edit1, Form5->Edit2}));
            // The field fills the control and has the window's focus.
            QCOMPARE(Form2->Edit1->lineEdit()->geometry(), Form2->Edit1->geometry());
            // The focus lies on the inner line edit, not on the TEdit around it, so a test that
            // sends keys has to address lineEdit().
            QCOMPARE(Form2->focusWidget(), static_cast<QWidget*>(Form2->Edit1->lineEdit()));
            QCOMPARE(Form2->Edit1->lineEdit()->maxLength(), 4);
        });
        drive::inDrill(Form1->Button3, [&] {
            QVERIFY(made({Form3->ComboBox1, Form3->ComboBox2}));
            QCOMPARE(Form3->ComboBox1->lineEdit()->maxLength(), 1);
            QCOMPARE(Form3->ComboBox2->lineEdit()->maxLength(), 3);
            QVERIFY(none({Form5->Edit1, Form5->Edit2}));
            drive::inExercise([&] { QVERIFY(made({Form5->Edit1, Form5->Edit2})); });
        });
    }

    // Every window's client size and outer corner and every control's place,
    // size, font height and weight, as the pupil gets them on the screen.
    void windowsAndControls_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("control"); // empty: the window itself
        // A window: its outer corner and its client size.
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("font"); // character height in pixels; 0: none of its own
        QTest::addColumn<bool>("bold");
        // An empty control stands for the window itself and is named so in the row: "Form1.window"
        // beside "Form1.Button3".
        const auto row = [](const char* form, const char* control, QRect rect, int font, bool bold) {
            QTest::addRow("%s.%s", form, *control ? control : "window") << form << control << rect << font << bold;
        };
        // The main menu.
        row("Form1", "", QRect(0, 100, 138, 160), 11, false);
        const char* menu[] = {"Button3", "Button4", "Button6", "Button2", "Button5"};
        // The buttons are stacked without gaps in this order, not by their numbers: tops 0, 25,
        // 50, 75 and 100.
        for (int i = 0; i < 5; ++i) row("Form1", menu[i], QRect(0, 25 * i, 137, 25), 11, false);
        // The sixth button starts where the stack ends and is taller: 125 + 35 = 160, the client
        // height of the window.
        row("Form1", "Button1", QRect(0, 125, 137, 35), 13, false);
        // The prime factorisation window.
        row("Form2", "", QRect(225, 176, 262, 99), 11, false);
        row("Form2", "Label1", QRect(56, 10, kText, 16), 13, false);
        row("Form2", "Edit1", QRect(96, 8, 41, 21), 13, false);
        row("Form2", "Button2", QRect(152, 8, 75, 21), 11, false);
        row("Form2", "Label2", QRect(8, 32, kText, 16), 13, false);
        row("Form2", "Label3", QRect(96, 32, kText, 16), 13, false);
        row("Form2", "Button1", QRect(8, 64, 75, 25), 11, false);
        row("Form2", "Button3", QRect(88, 64, 75, 25), 11, false);
        // The options dialog.
        row("Form3", "", QRect(196, 188, 312, 152), 11, false);
        row("Form3", "Label2", QRect(8, 8, kText, 13), 11, true);
        row("Form3", "ComboBox1", QRect(8, 24, 41, 21), 11, false);
        row("Form3", "Label3", QRect(8, 64, kText, 13), 11, true);
        row("Form3", "ComboBox2", QRect(8, 80, 57, 21), 11, false);
        row("Form3", "Button1", QRect(8, 120, 75, 25), 11, false);
        row("Form3", "Button2", QRect(88, 120, 75, 25), 11, false);
        row("Form3", "Button3", QRect(168, 120, 75, 25), 11, false);
        // The exercise window: its layout sets the horizontal places and the
        // window's width (layoutRelations), never a top or a height.
        row("Form5", "", QRect(112, 193, kLaidOut, 174), 14, false);
        for (const char* z : {"zaehler1", "zaehler2", "zaehler3", "zaehler4", "zaehler5"})
            row("Form5", z, QRect(kLaidOut, 20, kText, 16), 14, false);
        for (const char* n : {"nenner1", "nenner2", "nenner3", "nenner4", "nenner5"})
            row("Form5", n, QRect(kLaidOut, 59, kText, 16), 14, false);
        // The line runs from 49 to 52, between the numerator ending at 36 and the denominator
        // starting at 59. The font is 0 because a line has no text to measure.
        for (const char* l : {"linie1", "linie2", "linie3", "linie4", "linie5"})
            row("Form5", l, QRect(kLaidOut, 49, kLaidOut, 3), 0, false);
        for (const char* o : {"operation1", "operation2", "operation3", "operation4"})
            row("Form5", o, QRect(kLaidOut, 39, kLaidOut, 16), 14, false);
        row("Form5", "gleich", QRect(kLaidOut, 39, kLaidOut, 25), 20, true);
        // The answer fields have a fixed width of 41, so only their x is left to the layout.
        row("Form5", "Edit1", QRect(kLaidOut, 20, 41, 24), 14, false);
        row("Form5", "Edit2", QRect(kLaidOut, 59, 41, 24), 14, false);
        row("Form5", "linie_edit", QRect(kLaidOut, 49, kLaidOut, 3), 0, false);
        row("Form5", "gleich2", QRect(kLaidOut, 39, kLaidOut, 25), 20, true);
        row("Form5", "vorzeichen", QRect(kLaidOut, 39, kText, 25), 20, true);
        row("Form5", "ganz", QRect(kLaidOut, 39, kText, 25), 20, true);
        row("Form5", "zaehler", QRect(kLaidOut, 20, kText, 25), 20, false);
        row("Form5", "nenner", QRect(kLaidOut, 59, kText, 25), 20, false);
        row("Form5", "linie_erg", QRect(kLaidOut, 49, kLaidOut, 3), 0, false);
        row("Form5", "Label1", QRect(315, 108, kText, 32), 27, false);
        row("Form5", "Button1", QRect(10, 108, 92, 31), 14, false);
        row("Form5", "Button2", QRect(108, 108, 93, 31), 14, false);
        row("Form5", "Button3", QRect(207, 108, 92, 31), 14, false);
        // Docked at the bottom over the whole width.
        row("Form5", "StatusBar1", QRect(0, 155, kLaidOut, 19), 14, false);
        // The promotion panel, placed under the main menu.
        row("Form6", "", QRect(kLaidOut, kLaidOut, 632, 193), 0, false);
        row("Form6", "Label1", QRect(8, 0, kText, 24), 21, false);
        row("Form6", "Label2", QRect(32, 32, kText, 18), 16, false);
        row("Form6", "Label3", QRect(32, 56, kText, 18), 16, false);
        row("Form6", "Label4", QRect(32, 80, kText, 18), 16, false);
        row("Form6", "Label5", QRect(512, 80, 112, 19), 16, true);
        // The picture is taller than the room left for it: 104 + 92 = 196 in a client height of
        // 193. That is why it is excepted from the check that controls lie inside the window.
        row("Form6", "Image1", QRect(0, 104, 632, 92), 0, false);
    }

    void windowsAndControls()
    {
        QFETCH(QString, form);
        QFETCH(QString, control);
        QFETCH(QRect, rect);
        QFETCH(int, font);
        QFETCH(bool, bold);
        TForm* window = formNamed(form);
        // A misspelt control name gives a null pointer here and is stopped by the next check
        // before it is used.
        QWidget* w = control.isEmpty() ? static_cast<QWidget*>(window) : namedControls().value(form + "." + control);
        QVERIFY(window && w);
        // A QVERIFY that fails in the lambda leaves just the lambda, and inWindow() does not run
        // the body at all for a form name it does not know. The flag shows that the body was
        // reached and ran to its end.
        bool checked = false;
        inWindow(form, [&] {
            QVERIFY(window->isVisible());
            QVERIFY2(w->isVisible(), "not shown");
            if (w == window) {
                // The outer corner as the window system has it, frame included.
                const QRect outer = window->windowHandle()->frameGeometry();
                // A window whose x is marked kLaidOut has its whole corner skipped, as with Form6;
                // its height is compared all the same.
                if (rect.x() != kLaidOut) QCOMPARE(outer.topLeft(), rect.topLeft());
                if (rect.width() != kLaidOut) QCOMPARE(window->width(), rect.width());
                QCOMPARE(window->height(), rect.height());
                // Fixed: the pupil cannot resize it.
                QCOMPARE(window->minimumSize(), window->size());
                QCOMPARE(window->maximumSize(), window->size());
            } else {
                const QRect g = drawn(w)->geometry();
                if (rect.x() != kLaidOut) QCOMPARE(g.x(), rect.x());
                QCOMPARE(g.y(), rect.y());
                QCOMPARE(g.height(), rect.height());
                if (rect.width() == kText) {
                    const auto* label = qobject_cast<const QLabel*>(w);
                    // The mark kText is meant for labels alone; a row that uses it for another
                    // kind of control fails here.
                    QVERIFY(label);
                    // An empty label is expected to be as wide as one blank, not 0 wide.
                    // solutionParts() relies on the same rule for the whole-number part.
                    const QString text = label->text().isEmpty() ? QStringLiteral(" ") : label->text();
                    // The expected width is computed from the label's real font, since it depends
                    // on the fonts of the machine and cannot stand in the table.
                    QCOMPARE(g.width(), QFontMetrics(label->font()).horizontalAdvance(text));
                } else if (rect.width() != kLaidOut) {
                    QCOMPARE(g.width(), rect.width());
                }
                // Everything lies inside the client area.
                if (w != Form6->Image1) QVERIFY(window->rect().contains(g));
            }
            if (font != 0) {
                const QFont f = drawn(w)->font();
                // Qt gives -1 as the pixel size of a font that was set in points, so this also
                // demands that the size was set in pixels.
                QCOMPARE(f.pixelSize(), font);
                QCOMPARE(f.bold(), bold);
                QCOMPARE(f.italic(), false);
            }
            checked = true;
        });
        QVERIFY(checked);
    }

    // What each window asks the window manager for: a caption bar, a fixed
    // size, and of the title-bar buttons only the system menu with its close
    // box, or none at all; the panel stays on top.
    void titleBarButtons_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<bool>("stayOnTop");
        QTest::newRow("main menu") << "Form1" << true << false;
        QTest::newRow("factorisation") << "Form2" << false << false;
        QTest::newRow("options dialog") << "Form3" << false << false;
        QTest::newRow("exercise window") << "Form5" << false << false;
        QTest::newRow("panel") << "Form6" << true << true;
    }

    void titleBarButtons()
    {
        QFETCH(QString, form);
        QFETCH(bool, closeBox);
        QFETCH(bool, stayOnTop);
        TForm* window = formNamed(form);
        QVERIFY(window);
        const Qt::WindowFlags flags = window->windowFlags();
        // windowType() leaves out the hint bits, so the type can be compared here and each hint
        // tested on its own below.
        QCOMPARE(window->windowType(), Qt::Window);
        // Only the buttons named here: without this hint Qt adds all of them.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
        // The system menu and the close box come and go together, hence one column for both hints.
        QCOMPARE(flags.testFlag(Qt::WindowSystemMenuHint), closeBox);
        QCOMPARE(flags.testFlag(Qt::WindowCloseButtonHint), closeBox);
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
        QCOMPARE(flags.testFlag(Qt::WindowStaysOnTopHint), stayOnTop);
        // The form's own property has to agree with the flag that Qt was given.
        QCOMPARE(window->StayOnTop(), stayOnTop);
    }

    void roadOfOneExercise()
    {
        QVERIFY(Form1->isVisible());
        drive::inDrill(Form1->Button6, [&] {
            QVERIFY(!Form1->isVisible());
            QVERIFY(Form3->isVisible());
            // The main window is both hidden and disabled while the dialog is open; it is looked
            // at again after the dialog closes, below.
            QVERIFY(!Form1->isEnabled());
            QCOMPARE(Form3->windowTitle(), QString("Optionen zur Übung von gemischten Aufgaben"));
            QCOMPARE(Form3->ComboBox1->ItemCount(), 4);
            QCOMPARE(Form3->ComboBox1->Text(), std::string("2"));
            QCOMPARE(Form3->ComboBox2->Text(), std::string("10"));
            drive::inExercise("4", "10", [&] {
                QVERIFY(!Form3->isVisible());
                QVERIFY(Form5->isVisible());
                QVERIFY(!Form3->isEnabled());
                QVERIFY(!Form6->isEnabled());
                // The limit was entered as 10. Four terms in the mixed drill need at least 20, and
                // the raised value is written back into the box of the hidden dialog.
                QCOMPARE(Form3->ComboBox2->Text(), std::string("20"));
                QCOMPARE(Form5->windowTitle(), QString("Übung von gemischten Aufgaben"));
                QVERIFY(Unit5::wartet_auf_ergebnis);
                QCOMPARE(Form5->Button1->text(), QString("&Ergebnis"));
                QCOMPARE(Form5->StatusBar1->panelText(1), std::string("Wartet auf Ergebnis"));
                QCOMPARE(Form5->StatusBar1->panelText(2), std::string(""));
                // Four terms were asked for, so the fourth fraction shows and the fifth does not.
                QVERIFY(Form5->zaehler4->isVisible());
                QVERIFY(!Form5->zaehler5->isVisible());
                QVERIFY(!Form5->ganz->isVisible());
                QCOMPARE(Form5->focusWidget(), static_cast<QWidget*>(Form5->Edit1->lineEdit()));

                // A reference to the current exercise, not a copy: its values change once
                // nextExercise() is called.
                const auto& a = Unit4::aufgabe;
                typeAnswer(QString::number(a.ergebnis_zaehler), QString::number(a.ergebnis_nenner));
                QVERIFY(!Unit5::wartet_auf_ergebnis);
                QCOMPARE(Form5->Label1->text(), QString("RICHTIG"));
                QCOMPARE(Form5->Label1->fontColor(), QColor(0, 128, 0));
                QCOMPARE(Form5->StatusBar1->panelText(0), std::string("1 von 1 gleich 100%"));
                QCOMPARE(Form5->StatusBar1->panelText(1), std::string("Fertig für Aufgabe"));
                QCOMPARE(Form5->StatusBar1->panelText(2), std::string("Richtig"));
                QCOMPARE(Form5->Button1->text(), QString("&Weiter"));
                QVERIFY(Form5->ganz->isVisible() && Form5->vorzeichen->isVisible());
                // The sign and the whole-number part show with each verdict, but the fraction line
                // just when something is left over: a solution of 2 has none, one of 2 1/3 has it.
                QCOMPARE(Form5->linie_erg->isVisible(), a.gemischt_zaehler != 0);

                nextExercise();
                QVERIFY(Unit5::wartet_auf_ergebnis);
                QCOMPARE(Form5->Label1->text(), QString(""));
                QVERIFY(Form5->Edit1->text().isEmpty());
                QVERIFY(!Form5->ganz->isVisible());
            });
            QVERIFY(!Form5->isVisible());
            QVERIFY(Form3->isVisible());
            QVERIFY(Form3->isEnabled());
            // The options dialog is still modal: what it disabled stays so.
            QVERIFY(!Form1->isEnabled());
            QVERIFY(!Form6->isEnabled());
            // The boxes held 4 and 20 when the exercise window opened. When it closes, the dialog
            // is back at 2 and 10.
            QCOMPARE(Form3->ComboBox1->Text(), std::string("2"));
            QCOMPARE(Form3->ComboBox2->Text(), std::string("10"));
        });
        QVERIFY(!Form3->isVisible());
        QVERIFY(Form1->isVisible());
        QVERIFY(Form1->isEnabled());
    }

    void drillButtonsSetEveryModeValue_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("maxTerme");
        QTest::addColumn<bool>("strich");
        QTest::addColumn<bool>("punkt");
        QTest::addColumn<QString>("optionen");
        QTest::addColumn<QString>("uebung");
        QTest::newRow("addition") << 3 << 5 << true << false
                                  << "Optionen zur Übung von Addition und Subtraktion"
                                  << "Übung von Addition und Subtraktion";
        QTest::newRow("multiplikation") << 4 << 3 << false << true
                                        << "Optionen zur Übung von Multiplikation und Division"
                                        << "Übung von Multiplikation und Division";
        QTest::newRow("vermischt") << 6 << 5 << true << true << "Optionen zur Übung von gemischten Aufgaben"
                                   << "Übung von gemischten Aufgaben";
    }

    void drillButtonsSetEveryModeValue()
    {
        QFETCH(int, button);
        QFETCH(int, maxTerme);
        QFETCH(bool, strich);
        QFETCH(bool, punkt);
        QFETCH(QString, optionen);
        QFETCH(QString, uebung);
        // Start from the opposite of every value, so that none is carried over.
        Unit4::max_terme = maxTerme == 5 ? 3 : 5;
        Unit4::strichrechnung = !strich;
        Unit4::punktrechnung = !punkt;
        Unit4::optionen_titel = "x";
        Unit4::uebung_titel = "y";
        TButton* b = button == 3 ? Form1->Button3 : button == 4 ? Form1->Button4 : Form1->Button6;
        drive::inDrill(b, [&] {
            // The cast gives both sides the same type, which QCOMPARE requires.
            QCOMPARE(int(Unit4::max_terme), maxTerme);
            QCOMPARE(Unit4::strichrechnung, strich);
            QCOMPARE(Unit4::punktrechnung, punkt);
            QCOMPARE(QString::fromStdString(Unit4::optionen_titel), optionen);
            QCOMPARE(QString::fromStdString(Unit4::uebung_titel), uebung);
            QCOMPARE(Form3->windowTitle(), optionen);
            // One entry fewer than the greatest number of terms: 5 gives 4 entries and 3 gives 2.
            QCOMPARE(Form3->ComboBox1->ItemCount(), maxTerme == 5 ? 4 : 2);
        });
        // The values outlive the drill.
        QCOMPARE(int(Unit4::max_terme), maxTerme);
        QCOMPARE(QString::fromStdString(Unit4::uebung_titel), uebung);
    }

    void factorisationLeavesModeValues()
    {
        // Marker values. The drill buttons overwrite both, so finding them unchanged afterwards
        // shows that this window leaves the mode alone.
        Unit4::max_terme = 3;
        Unit4::optionen_titel = "unverändert";
        drive::inFactorisation([&] {
            QVERIFY(Form2->isVisible());
            QVERIFY(!Form1->isVisible());
        });
        QCOMPARE(int(Unit4::max_terme), 3);
        QCOMPARE(Unit4::optionen_titel, std::string("unverändert"));
        QVERIFY(Form1->isVisible());
    }

    void optionCorrections_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("terme");
        QTest::addColumn<QString>("nenner");
        // The last two columns are what the boxes must hold once the exercise window is open, not
        // what was typed.
        QTest::addColumn<QString>("termeStart");
        QTest::addColumn<QString>("nennerStart");
        // term field
        QTest::newRow("empty terms") << 3 << "" << "10" << "2" << "10";
        QTest::newRow("terms 1") << 3 << "1" << "10" << "2" << "10";
        QTest::newRow("terms 6") << 3 << "6" << "10" << "2" << "10";
        QTest::newRow("terms letter") << 3 << "a" << "10" << "2" << "10";
        QTest::newRow("terms blank") << 3 << " " << "10" << "2" << "10";
        QTest::newRow("terms umlaut") << 3 << "ä" << "10" << "2" << "10";
        QTest::newRow("add 5 stays") << 3 << "5" << "10" << "5" << "10";
        // Multiplication takes at most 3 terms. A greater number that is valid in other drills is
        // cut to 3 and does not fall back to 2.
        QTest::newRow("mul 4 cut") << 4 << "4" << "10" << "3" << "10";
        QTest::newRow("mul 5 cut") << 4 << "5" << "50" << "3" << "50";
        QTest::newRow("mixed 4 stays") << 6 << "4" << "20" << "4" << "20";
        // limit field
        QTest::newRow("empty limit") << 3 << "3" << "" << "3" << "10";
        QTest::newRow("limit 12") << 3 << "3" << "12" << "3" << "10";
        QTest::newRow("limit 100") << 3 << "3" << "100" << "3" << "10";
        QTest::newRow("limit 5") << 3 << "3" << "5" << "3" << "10";
        // The text has to match exactly: "015" and " 20" are turned into 10, although 15 is
        // accepted as it stands.
        QTest::newRow("limit 015") << 3 << "3" << "015" << "3" << "10";
        QTest::newRow("limit blank 20") << 3 << "3" << " 20" << "3" << "10";
        QTest::newRow("limit abc") << 3 << "3" << "abc" << "3" << "10";
        QTest::newRow("limit 15") << 3 << "3" << "15" << "3" << "15";
        QTest::newRow("limit 50") << 3 << "3" << "50" << "3" << "50";
        // raise for multiplication
        QTest::newRow("mixed 4/10") << 6 << "4" << "10" << "4" << "20";
        QTest::newRow("mixed 4/15") << 6 << "4" << "15" << "4" << "20";
        QTest::newRow("mixed 5/10") << 6 << "5" << "10" << "5" << "40";
        QTest::newRow("mixed 5/30") << 6 << "5" << "30" << "5" << "40";
        QTest::newRow("mixed 5/50") << 6 << "5" << "50" << "5" << "50";
        QTest::newRow("mixed 3/10") << 6 << "3" << "10" << "3" << "10";
        QTest::newRow("mul 3/10") << 4 << "3" << "10" << "3" << "10";
        QTest::newRow("add 5/10") << 3 << "5" << "10" << "5" << "10";
    }

    void optionCorrections()
    {
        QFETCH(int, button);
        QFETCH(QString, terme);
        QFETCH(QString, nenner);
        QFETCH(QString, termeStart);
        QFETCH(QString, nennerStart);
        TButton* b = button == 3 ? Form1->Button3 : button == 4 ? Form1->Button4 : Form1->Button6;
        drive::inDrill(b, [&] {
            drive::inExercise(terme.toStdString(), nenner.toStdString(), [&] {
                // The dialog is hidden now, but its boxes still show what the corrections wrote
                // into them.
                QCOMPARE(QString::fromStdString(Form3->ComboBox1->Text()), termeStart);
                QCOMPARE(QString::fromStdString(Form3->ComboBox2->Text()), nennerStart);
                // The row follows the corrected number, not the typed one: "6" becomes 2 and hides
                // the third fraction, 3 shows it, and 5 shows the last one too.
                const int n = termeStart.toInt();
                QCOMPARE(Form5->zaehler3->isVisible(), n >= 3);
                QCOMPARE(Form5->zaehler5->isVisible(), n == 5);
            });
        });
    }

    void characterLimits()
    {
        drive::inDrill(Form1->Button3, [&] {
            // The length limit counts the text already there, so the field is emptied before
            // typing.
            Form3->ComboBox1->lineEdit()->clear();
            QTest::keyClicks(Form3->ComboBox1->lineEdit(), "45");
            QCOMPARE(Form3->ComboBox1->Text(), std::string("4"));
            Form3->ComboBox2->lineEdit()->clear();
            // A paste brings the text in one piece, another way in than single keys, and must be
            // cut to three characters as well.
            QApplication::clipboard()->setText("12345");
            Form3->ComboBox2->lineEdit()->paste();
            QCOMPARE(Form3->ComboBox2->Text(), std::string("123"));
            // A text that is not among the choices must not be added to them.
            QCOMPARE(Form3->ComboBox2->ItemCount(), 6);
        });
        drive::inFactorisation([&] {
            Form2->Edit1->lineEdit()->clear();
            QTest::keyClicks(Form2->Edit1->lineEdit(), "12345");
            QCOMPARE(Form2->Edit1->text(), QString("1234"));
        });
    }

    void answerThroughTheWindow_data()
    {
        QTest::addColumn<int>("zaehler");
        QTest::addColumn<int>("nenner");
        QTest::addColumn<QString>("edit1");
        QTest::addColumn<QString>("edit2");
        QTest::addColumn<bool>("richtig");
        QTest::newRow("3/4 right") << 3 << 4 << "3" << "4" << true;
        // 6/8 has the right value, but an answer has to be fully reduced.
        QTest::newRow("3/4 unreduced") << 3 << 4 << "6" << "8" << false;
        // 65540 is 65536 + 4. Cut to 16 bits it would be 4 and the answer would count as right, so
        // the check must compare the full number.
        QTest::newRow("3/4 +65536") << 3 << 4 << "3" << "65540" << false;
        // The minus sign may stand in either field: 3 over -4 is taken as -3/4.
        QTest::newRow("-3/4 sign below") << -3 << 4 << "3" << "-4" << true;
        // An empty denominator counts as 1, so a whole number can be given in the first field
        // alone.
        QTest::newRow("2 whole") << 2 << 1 << "2" << "" << true;
        // Zero is accepted even over 0, whereas the two rows below show that letters or empty
        // fields are not read as zero.
        QTest::newRow("0 over 0") << 0 << 1 << "0" << "0" << true;
        QTest::newRow("0 and text") << 0 << 1 << "abc" << "" << false;
        QTest::newRow("both empty") << 0 << 1 << "" << "" << false;
    }

    void answerThroughTheWindow()
    {
        QFETCH(int, zaehler);
        QFETCH(int, nenner);
        QFETCH(QString, edit1);
        QFETCH(QString, edit2);
        QFETCH(bool, richtig);
        drive::inDrill(Form1->Button3, [&] {
            drive::inExercise("2", "10", [&] {
                // The solution the check compares against, set by hand.
                Unit4::aufgabe.ergebnis_zaehler = zaehler;
                Unit4::aufgabe.ergebnis_nenner = static_cast<uint16_t>(nenner);
                Form5->Edit1->setText(edit1);
                Form5->Edit2->setText(edit2);
                Form5->Button1->click();
                QCOMPARE(Form5->Label1->text(), richtig ? QString("RICHTIG") : QString("FALSCH"));
                QCOMPARE(Form5->Label1->fontColor(), richtig ? QColor(0, 128, 0) : QColor(255, 0, 0));
                QCOMPARE(Form5->StatusBar1->panelText(2), std::string(richtig ? "Richtig" : "Falsch"));
                // Each opening of the exercise window starts counting anew, so one check gives
                // "von 1" whatever the rows before have done.
                QCOMPARE(Form5->StatusBar1->panelText(0),
                         std::string(richtig ? "1 von 1 gleich 100%" : "0 von 1 gleich 0%"));
                // The fields keep the typed answer with the verdict.
                QCOMPARE(Form5->Edit1->text(), edit1);
            });
        });
    }

    void scoreAcrossManyAnswers_data()
    {
        QTest::addColumn<int>("richtig");
        QTest::addColumn<int>("aufgaben");
        QTest::addColumn<QString>("text");
        // An exact half is rounded to the even number: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5
        // and gives 38, 15 of 24 is 62.5 and gives 62. 2 of 3 is 66.7 and gives 67.
        QTest::newRow("1 of 8") << 1 << 8 << "1 von 8 gleich 12%";
        QTest::newRow("3 of 8") << 3 << 8 << "3 von 8 gleich 38%";
        QTest::newRow("2 of 3") << 2 << 3 << "2 von 3 gleich 67%";
        QTest::newRow("15 of 24") << 15 << 24 << "15 von 24 gleich 62%";
    }

    void scoreAcrossManyAnswers()
    {
        QFETCH(int, richtig);
        QFETCH(int, aufgaben);
        QFETCH(QString, text);
        drive::inDrill(Form1->Button6, [&] {
            drive::inExercise("3", "20", [&] {
                for (int i = 0; i < aufgaben; ++i) {
                    const auto& a = Unit4::aufgabe;
                    // The right answers come first and the wrong ones after them; for "3 of 8"
                    // passes 0 to 2 are right and 3 to 7 wrong.
                    if (i < richtig)
                        typeAnswer(QString::number(a.ergebnis_zaehler), QString::number(a.ergebnis_nenner));
                    else
                        typeAnswer("x", "");
                    // This also runs after the last answer, so a further exercise is on the screen
                    // when the score is read. It does not count until it has been checked.
                    nextExercise();
                }
                QCOMPARE(QString::fromStdString(Form5->StatusBar1->panelText(0)), text);
                QCOMPARE(Unit5::anzahl_aufgaben, uint32_t(aufgaben));
            });
            // A new opening starts counting from 0; the old score stays shown
            // until the first check.
            drive::inExercise("2", "10", [&] {
                QCOMPARE(Unit5::anzahl_aufgaben, 0u);
                QCOMPARE(QString::fromStdString(Form5->StatusBar1->panelText(0)), text);
                // The first check replaces the old score completely: one wrong answer gives 0 of
                // 1, whatever stood there before.
                typeAnswer("x", "");
                QCOMPARE(Form5->StatusBar1->panelText(0), std::string("0 von 1 gleich 0%"));
            });
        });
    }

    void layoutRelations_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("terme");
        QTest::addColumn<QString>("nenner");
        QTest::newRow("add 2/10") << 3 << "2" << "10";
        QTest::newRow("add 5/50") << 3 << "5" << "50";
        QTest::newRow("mul 3/50") << 4 << "3" << "50";
        QTest::newRow("mixed 5/50") << 6 << "5" << "50";
    }

    void layoutRelations()
    {
        QFETCH(int, button);
        QFETCH(QString, terme);
        QFETCH(QString, nenner);
        TButton* b = button == 3 ? Form1->Button3 : button == 4 ? Form1->Button4 : Form1->Button6;
        // The verdict label has no text while an answer is awaited, so the room it will need for
        // "RICHTIG" is measured with its font.
        const QFontMetrics richtigMetrics(Form5->Label1->font());
        drive::inDrill(b, [&] {
            drive::inExercise(terme.toStdString(), nenner.toStdString(), [&] {
                const int n = terme.toInt();
                TLabel* z[] = {Form5->zaehler1, Form5->zaehler2, Form5->zaehler3, Form5->zaehler4, Form5->zaehler5};
                TLabel* nn[] = {Form5->nenner1, Form5->nenner2, Form5->nenner3, Form5->nenner4, Form5->nenner5};
                TBevel* l[] = {Form5->linie1, Form5->linie2, Form5->linie3, Form5->linie4, Form5->linie5};
                TLabel* o[] = {Form5->operation1, Form5->operation2, Form5->operation3, Form5->operation4};
                // The widths change with the digits of each exercise, so the same rules are
                // checked on 40 of them.
                for (int round = 0; round < 40; ++round) {
                    const auto& a = Unit4::aufgabe;
                    QCOMPARE(z[0]->x(), 16);
                    for (int k = 0; k < n; ++k) {
                        // The unit's arrays count the terms from 1 and the arrays here from 0:
                        // z[0] shows anzeige_zaehler[1].
                        QCOMPARE(z[k]->text(), QString::number(a.anzeige_zaehler[k + 1]));
                        QCOMPARE(nn[k]->text(), QString::number(a.anzeige_nenner[k + 1]));
                        QCOMPARE(z[k]->x(), nn[k]->x());
                        QCOMPARE(l[k]->x(), nn[k]->x());
                        // Numerator, denominator and line share their left edge, and the line is
                        // as long as the wider of the two numbers.
                        QCOMPARE(l[k]->width(), std::max(z[k]->width(), nn[k]->width()));
                        QVERIFY(z[k]->isVisible() && nn[k]->isVisible() && l[k]->isVisible());
                        if (k > 0) {
                            const TLabel* op = o[k - 1];
                            QVERIFY(op->isVisible());
                            QVERIFY(op->width() >= 10);
                            // The gap on either side of an operator is as wide as the operator
                            // itself. With a line ending at 30 and an operator 10 wide, the
                            // operator stands from 40 to 50 and the next fraction starts at 60.
                            QCOMPARE(op->x() - right(l[k - 1]), op->width());
                            QCOMPARE(nn[k]->x() - right(op), op->width());
                        }
                    }
                    // From here each part is placed from the right edge of the one before it. If
                    // the last line ends at 100, the equals sign starts at 110; if that is 12
                    // wide, the field starts at 132.
                    QCOMPARE(Form5->gleich->x(), right(l[n - 1]) + 10);
                    QVERIFY(Form5->gleich->width() >= 12);
                    QCOMPARE(Form5->Edit1->x(), right(Form5->gleich) + 10);
                    QCOMPARE(Form5->Edit2->x(), Form5->Edit1->x());
                    QCOMPARE(Form5->gleich2->x(), right(Form5->linie_edit) + 10);
                    // The solution is still hidden at this point of the round, but it has its
                    // place already, so the window need not change its width when the verdict
                    // appears.
                    QCOMPARE(Form5->vorzeichen->x(), right(Form5->gleich2) + 10);
                    QCOMPARE(Form5->ganz->x(), right(Form5->vorzeichen) + 5);
                    QCOMPARE(Form5->zaehler->x(), right(Form5->ganz) + 5);
                    QCOMPARE(Form5->linie_erg->width(), std::max(Form5->zaehler->width(), Form5->nenner->width()));
                    const int verdictRight = Form5->Label1->x() + richtigMetrics.horizontalAdvance("RICHTIG");
                    // Whichever reaches further right, the verdict or the solution, decides the
                    // width, plus a margin of 16. If they end at 435 and 400, the window is 451
                    // wide. Width() is the outer width here, while width() is that of the client
                    // area.
                    QCOMPARE(Form5->Width(), std::max(verdictRight, right(Form5->linie_erg)) + 16);
                    // The rule sets the outer width, frame included, as the
                    // window system has it; the client area is narrower by
                    // the frame (the test platform draws one of 2 pixels).
                    const QRect outer = Form5->windowHandle()->frameGeometry();
                    // Without a frame the outer and the client width would be equal, and the
                    // comparison below could not tell which of them the layout had set.
                    QVERIFY2(outer.width() > Form5->width(), "the window has no frame");
                    QCOMPARE(outer.width(), std::max(verdictRight, right(Form5->linie_erg)) + 16);
                    // Everything of the row fits into the window.
                    QVERIFY(right(Form5->linie_erg) < Form5->width());
                    // An empty answer is enough to bring up the next exercise; the verdict does
                    // not matter for the layout.
                    typeAnswer("", "");
                    nextExercise();
                }
            });
        });
    }

    void solutionParts()
    {
        // Searches the exercises for the three shapes of a solution.
        bool sawZero = false, sawWhole = false, sawProper = false;
        drive::inDrill(Form1->Button3, [&] {
            drive::inExercise("2", "10", [&] {
                // Ends as soon as the three shapes have been seen, or after 5000 exercises; the
                // check after the drill then fails if one is missing. Solutions of other shapes,
                // such as 5/4 or -2, are passed over without a check of their texts.
                for (int i = 0; i < 5000 && !(sawZero && sawWhole && sawProper); ++i) {
                    const auto& a = Unit4::aufgabe;
                    typeAnswer("", "");
                    // These are copies, taken while the solution is shown and before
                    // nextExercise() replaces the texts.
                    const QString sign = Form5->vorzeichen->text(), whole = Form5->ganz->text(),
                                  num = Form5->zaehler->text(), den = Form5->nenner->text();
                    QVERIFY(Form5->ganz->isVisible());
                    if (a.ergebnis_zaehler == 0) {
                        sawZero = true;
                        // A blank, not an empty text, stands in place of a plus sign, for zero as
                        // well as for positive numbers.
                        QCOMPARE(sign, QString(" "));
                        QCOMPARE(whole, QString("0"));
                        QVERIFY(num.isEmpty() && den.isEmpty());
                        QVERIFY(!Form5->linie_erg->isVisible());
                    } else if (a.ergebnis_nenner == 1 && a.ergebnis_zaehler > 0) {
                        sawWhole = true;
                        QCOMPARE(sign, QString(" "));
                        QCOMPARE(whole, QString::number(a.ergebnis_zaehler));
                        QVERIFY(num.isEmpty() && den.isEmpty());
                        QVERIFY(!Form5->linie_erg->isVisible());
                    } else if (a.ergebnis_zaehler < 0 && -a.ergebnis_zaehler < a.ergebnis_nenner) {
                        // A negative fraction between -1 and 0: for -3/4 the sign is "-", the
                        // whole-number part is empty and the fraction is 3 over 4. The minus sign
                        // must not turn up a second time in the numerator.
                        sawProper = true;
                        QCOMPARE(sign, QString("-"));
                        QCOMPARE(whole, QString(""));
                        // The empty whole-number part still takes the width of one blank, which
                        // keeps the layout's chain of places going.
                        QCOMPARE(Form5->ganz->width(), QFontMetrics(Form5->ganz->font()).horizontalAdvance(' '));
                        QCOMPARE(num, QString::number(-a.ergebnis_zaehler));
                        QCOMPARE(den, QString::number(a.ergebnis_nenner));
                        QVERIFY(Form5->linie_erg->isVisible());
                    }
                    nextExercise();
                }
            });
        });
        QVERIFY(sawZero && sawWhole && sawProper);
    }

    void helpAndAbortKeepState()
    {
        drive::inDrill(Form1->Button4, [&] {
            drive::inExercise("3", "10", [&] {
                Form5->Button3->click();
                // Asking for help must not count as an answer or close the window.
                QVERIFY(Unit5::wartet_auf_ergebnis);
                QVERIFY(Form5->isVisible());
                // Esc and the window's close command leave the drill alone.
                QTest::keyClick(Form5->Edit1->lineEdit(), Qt::Key_Escape);
                QVERIFY(Form5->isVisible());
            });
        });
    }

    // The window system hides a minimised window and shows it again when it
    // is restored (events sent past sendEvent, which would mark them as the
    // program's own): the exercise and the score stay as they were.
    void minimiseAndRestoreKeepTheExercise()
    {
        drive::inDrill(Form1->Button6, [&] {
            drive::inExercise("3", "20", [&] {
                const auto& a = Unit4::aufgabe;
                typeAnswer(QString::number(a.ergebnis_zaehler), QString::number(a.ergebnis_nenner));
                nextExercise();
                // Copies, whereas a refers to the live exercise; comparing a with itself could not
                // show a change.
                const auto zaehler = a.anzeige_zaehler;
                const auto nenner = a.anzeige_nenner;
                // An answer typed but not yet checked has to survive too, along with the numbers
                // and the score.
                Form5->Edit1->setText("7");
                QHideEvent hide;
                // Marks the event as coming from the window system. sendEvent() would clear the
                // mark again, so the event goes to notify() directly.
                QSpontaneKeyEvent::setSpontaneous(&hide);
                qApp->notify(Form5, &hide);
                QShowEvent show;
                QSpontaneKeyEvent::setSpontaneous(&show);
                qApp->notify(Form5, &show);
                QVERIFY(std::equal(zaehler.begin(), zaehler.end(), a.anzeige_zaehler.begin()));
                QVERIFY(std::equal(nenner.begin(), nenner.end(), a.anzeige_nenner.begin()));
                QVERIFY(Unit5::wartet_auf_ergebnis);
                // One exercise was checked before the window was hidden. A count of 0 here would
                // mean that showing it again was taken for a new opening.
                QCOMPARE(Unit5::anzahl_aufgaben, 1u);
                QCOMPARE(Form5->StatusBar1->panelText(0), std::string("1 von 1 gleich 100%"));
                QCOMPARE(Form5->Edit1->text(), QString("7"));
            });
        });
    }

    void optionsDialogKeyboardCloseCancels()
    {
        // The body is empty; the last lambda ends the dialog by close() and not by one of its
        // buttons, and that must count as cancelling.
        drive::inModal([] { Form1->Button3->click(); }, Form3, [] {}, [] { Form3->close(); });
        QCOMPARE(Form3->ModalResult(), mrCancel);
        QVERIFY(!Form3->isVisible());
        QVERIFY(Form1->isVisible());
    }

    void clockWritesTheTime()
    {
        QCOMPARE(Form5->StatusBar1->panel(3).Alignment, Qt::Alignment(Qt::AlignRight));
        // Calls the timer's action directly, so the test does not have to wait for it to run out.
        Form5->Timer1->Tick();
        const QString t = QString::fromStdString(Form5->StatusBar1->panelText(3));
        // The separator depends on the locale, so 12:34:56 and 12.34.56 both pass. Two separators
        // are needed, which shows that the seconds are included.
        QVERIFY2(t.count(':') >= 2 || t.count('.') >= 2, qPrintable(t));
        QVERIFY(Form5->Timer1->Enabled());
        QCOMPARE(Form5->Timer1->Interval(), 1000);
    }

    void factorisation_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("result");
        QTest::newRow("2") << "2" << "2";
        QTest::newRow("4") << "4" << "2 x 2";
        QTest::newRow("12") << "12" << "2 x 2 x 3";
        QTest::newRow("360") << "360" << "2 x 2 x 2 x 3 x 3 x 5";
        QTest::newRow("512") << "512" << "2 x 2 x 2 x 2 x 2 x 2 x 2 x 2 x 2";
        QTest::newRow("997") << "997" << "997";
        // The second factor, 499, is itself prime and more than half the size of the greatest
        // number allowed, so the search must not stop at small factors.
        QTest::newRow("998") << "998" << "2 x 499";
        QTest::newRow("999") << "999" << "3 x 3 x 3 x 37";
        // A leading $ marks a hexadecimal number: 3E7 is 3 * 256 + 14 * 16 + 7 = 999.
        QTest::newRow("hex") << "$3E7" << "3 x 3 x 3 x 37";
        // A blank before the number is accepted; one after it is an error, as
        // factorisationErrors_data() has it.
        QTest::newRow("leading blank") << " 12" << "2 x 2 x 3";
    }

    void factorisation()
    {
        QFETCH(QString, input);
        QFETCH(QString, result);
        drive::inFactorisation([&] {
            Form2->Edit1->setText(input);
            // Shift is held down as well, so Return must start the calculation even with a
            // modifier.
            QTest::keyClick(Form2->Edit1->lineEdit(), Qt::Key_Return, Qt::ShiftModifier);
            QCOMPARE(Form2->Label3->text(), result);
            QVERIFY(boxes.empty());
        });
        // The next opening still shows the last number and its result.
        drive::inFactorisation([&] {
            QCOMPARE(Form2->Edit1->text(), input);
            QCOMPARE(Form2->Label3->text(), result);
        });
    }

    // Every result, the longest of 512 and 768 included, is drawn whole
    // inside the window, which keeps its size; a result that fits at the
    // window's size keeps it.
    void everyFactorisationFits()
    {
        drive::inFactorisation([&] {
            // The right margin is to be as wide as the left one: 262 - 8 = 254. The result starts
            // at 96 and so has 158 pixels.
            const int rechts = Form2->ClientWidth() - Form2->Label2->Left();
            int kleiner = 0;
            for (int n = 2; n <= 999; ++n) {
                Form2->Edit1->setText(QString::number(n));
                Form2->Button2->click();
                const QString shown = Form2->Label3->text();
                const QString what = QStringLiteral("%1: %2").arg(n).arg(shown);
                QVERIFY2(!shown.isEmpty(), qPrintable(what));
                QCOMPARE(Form2->ClientWidth(), 262);
                QCOMPARE(Form2->Label3->Left(), 96);
                // Measured with the font the label has at this moment, which may already have been
                // made smaller for this result.
                const int drawn = QFontMetrics(Form2->Label3->font()).horizontalAdvance(shown);
                QVERIFY2(drawn <= Form2->Label3->Width(), qPrintable(what));
                QVERIFY2(Form2->Label3->Left() + Form2->Label3->Width() <= rechts, qPrintable(what));
                if (Form2->Label3->font().pixelSize() != 13) {
                    ++kleiner;
                    // The text may shrink from 13 to 10 pixels, but no further, so that it stays
                    // readable.
                    QVERIFY2(Form2->Label3->font().pixelSize() >= 10, qPrintable(what));
                    // Only where the window's size would cut it.
                    QVERIFY2(Form2->Label3->Left() + QFontMetrics(vcl::uiFont(13)).horizontalAdvance(shown) > rechts,
                             qPrintable(what));
                }
            }
            // 512 and 768 at least.
            QVERIFY(kleiner >= 2);
            // Drawn: nothing of the result reaches past the margin.
            Form2->Edit1->setText(QStringLiteral("768"));
            Form2->Button2->click();
            const QImage picture = Form2->grab().toImage();
            // The picture is in device pixels and the controls' places are not. At a ratio of 2
            // the margin at 254 starts at pixel 508.
            const qreal dpr = picture.devicePixelRatio();
            // The window's background colour, taken from the last column at half the height of the
            // result.
            const QRgb face = picture.pixel(picture.width() - 1, qRound((Form2->Label3->Top() + 8) * dpr));
            // Goes through the strip to the right of the margin over the 16 pixels of the label's
            // height. A single pixel of another colour means that a glyph reaches into it.
            for (int y = qRound(Form2->Label3->Top() * dpr); y < qRound((Form2->Label3->Top() + 16) * dpr); ++y)
                for (int x = qRound(rechts * dpr); x < picture.width(); ++x)
                    QVERIFY2(picture.pixel(x, y) == face, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            // A short result afterwards is drawn at the window's size again.
            Form2->Edit1->setText(QStringLiteral("6"));
            Form2->Button2->click();
            // The smaller font must not stick: after 768 the short result of 6 goes back to 13
            // pixels.
            QCOMPARE(Form2->Label3->font().pixelSize(), 13);
        });
    }

    void factorisationErrors_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("flags");
        const QString range = "Zahl x muß im Bereich 1 < x < 1000 liegen.";
        // Numbers that can be read but lie outside the range, with both limits excluded: 1 and
        // 1000 are refused, 2 and 999 are not. They get a plain hint, whereas the unreadable texts
        // below get an error box.
        for (const char* n : {"1", "0", "1000", "9999", "-5"})
            QTest::newRow(n) << n << range << "Hinweis..." << MB_OK;
        QTest::newRow("12a") << "12a" << "'12a' ist kein gültiger Integerwert." << "Vadivaduvevud"
                             << (MB_OK | MB_ICONERROR);
        QTest::newRow("empty") << "" << "'' ist kein gültiger Integerwert." << "Vadivaduvevud"
                               << (MB_OK | MB_ICONERROR);
        // The quotes in the message show the input unchanged, with its blank at the end.
        QTest::newRow("trailing blank") << "12 " << "'12 ' ist kein gültiger Integerwert." << "Vadivaduvevud"
                                        << (MB_OK | MB_ICONERROR);
    }

    void factorisationErrors()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(int, flags);
        drive::inFactorisation([&] {
            // A good result comes first, so that the checks at the end can tell a kept result from
            // an empty label.
            Form2->Edit1->setText("6");
            Form2->Button2->click();
            QCOMPARE(Form2->Label3->text(), QString("2 x 3"));
            Form2->Edit1->setText(input);
            Form2->Button2->click();
            // The size is checked before boxes[0] is read, and it also rules out a second message
            // for the same input.
            QCOMPARE(boxes.size(), size_t(1));
            QCOMPARE(QString::fromStdString(boxes[0].text), text);
            QCOMPARE(QString::fromStdString(boxes[0].caption), caption);
            QCOMPARE(boxes[0].flags, flags);
            // The window stays open and keeps both texts.
            QVERIFY(Form2->isVisible());
            QCOMPARE(Form2->Edit1->text(), input);
            QCOMPARE(Form2->Label3->text(), QString("2 x 3"));
        });
    }

    void errorBoxFullStopRule()
    {
        // A full stop is added unless the text ends in one or in "!". The slash comes right after
        // the full stop in ASCII and does get one, while the exclamation mark lies before it and
        // does not. An empty text becomes a lone full stop.
        QCOMPARE(TApplication::exceptionText("abc"), std::string("abc."));
        QCOMPARE(TApplication::exceptionText("abc."), std::string("abc."));
        QCOMPARE(TApplication::exceptionText("abc!"), std::string("abc!"));
        QCOMPARE(TApplication::exceptionText("abc/"), std::string("abc/."));
        QCOMPARE(TApplication::exceptionText(""), std::string("."));
    }
};

QTEST_MAIN(WindowsTest)
#include "test_windows.moc"
