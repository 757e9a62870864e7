// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A whole session from start to end: 1,000 exercises over fifty practice
// runs in all three drills, with every window opened and closed again, the
// factorisation tool with its results and message boxes, help, the clock
// and the panel, then "&Ende" and the end of the program. Under the
// sanitizer build, LeakSanitizer checks at exit that nothing of it leaked.
#include <QtTest>

#include "programm.h"

using namespace vcl;

class SessionTest : public QObject {
    Q_OBJECT

    probe::Recorder rec;

    // One practice run: the drill's options dialog, exercises with every
    // third answer wrong, help and the clock, "&Abbruch", "&Abbrechen".
    static void uebungsrunde(TButton* drill, const char* terme, const char* nenner, int aufgaben, int& fehler)
    {
        drive::inDrill(drill, [&] {
            Form3->ComboBox1->setTextStd(terme);
            Form3->ComboBox2->setTextStd(nenner);
            Form3->Button3->click();
            drive::inExercise([&] {
                for (int i = 0; i < aufgaben; ++i)
                    if (!probe::exercise(i % 3 != 2)) ++fehler;
                const uint32_t richtig = aufgaben - aufgaben / 3;
                if (Unit5::anzahl_aufgaben != uint32_t(aufgaben) || Unit5::anzahl_richtig != richtig ||
                    Form5->StatusBar1->panelText(0) != Unit5::statistik_text(richtig, uint32_t(aufgaben)))
                    ++fehler;
                Form5->Button3->click();
                Form5->Timer1->Tick();
            });
        });
    }

    // The factorisation tool: a result, the range box and the error box.
    static void zerlegen(int zahl, int& fehler)
    {
        drive::inFactorisation([&] {
            for (const QString& text : {QString::number(zahl), QString("1000"), QString("x1y")}) {
                Form2->Edit1->setFocus();
                probe::keyClick(Form2->Edit1->lineEdit(), Qt::Key_A, Qt::ControlModifier);
                probe::type(Form2->Edit1->lineEdit(), text);
                probe::keyClick(Form2->Edit1->lineEdit(), Qt::Key_Return, Qt::NoModifier, "\r");
            }
            if (Form2->Label3->text().isEmpty()) ++fehler;
            Form2->Button3->click();
        });
    }

private slots:
    void initTestCase()
    {
        probe::initialise();
        rtl::RandSeed(1000);
        rec.install();
    }

    void thousandExercises()
    {
        // Started without parameters: the panel comes with the main menu.
        probe::startProgram({"zelmo"});
        int fehler = 0, runden = 0;
        probe::later([&] {
            TButton* const drills[] = {Form1->Button3, Form1->Button4, Form1->Button6};
            const char* const terme[] = {"2", "3", "4", "5"};
            const char* const nenner[] = {"10", "15", "20", "30", "40", "50"};
            for (int r = 0; r < 50; ++r) {
                uebungsrunde(drills[r % 3], terme[r % 4], nenner[r % 6], 20, fehler);
                ++runden;
                if (r % 5 == 0) zerlegen(2 + r * 19, fehler);
                if (r % 10 == 0) Form1->Button5->click();
                if (Form6->isVisible()) probe::mouseClick(Form6->Label5);
                if (r == 40) Form6->close();
            }
            Form1->Button1->click();
        });
        Application.Run();

        QCOMPARE(fehler, 0);
        QCOMPARE(runden, 50);
        QVERIFY(Application.Terminated());
        // Ten times a range box and an error box; every help button its two
        // requests; the panel's clicks until it was closed.
        QCOMPARE(rec.boxes.size(), size_t(20));
        QCOMPARE(rec.help.size(), size_t(2 * (50 + 50 + 10 + 5)));
        QVERIFY(!rec.shell.empty());
        QVERIFY(!Form1->werbung_zeigen && !Form6->isVisible());

        probe::endProgram();
        QVERIFY(Application.Forms().empty());
        QVERIFY(!Form1 && !Form2 && !Form3 && !Form5 && !Form6);
        QCOMPARE(rec.help.back().command, unsigned(rtl::HELP_QUIT));
    }
};

QTEST_MAIN(SessionTest)
#include "test_session.moc"
