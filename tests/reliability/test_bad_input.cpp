// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Hostile input at every edge of the program: the answer fields, the number
// field, the two option fields, the command line and the help topics. Each
// case gets the outcome the program gives every other input of its kind,
// and changes nothing else.
#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QtTest>

#include "programm.h"
#include "tests/support/drive.h"

using namespace vcl;

namespace {

const QString kFehler = "' ist kein gültiger Integerwert.";
const QString kBereich = "Zahl x muß im Bereich 1 < x < 1000 liegen.";

QString lang(int n, char c)
{
    return QString(n, QChar(c));
}

// Replaces a field's text the way a pupil pastes: select all, Ctrl+V.
void einfuegen(QLineEdit* feld, const QString& text)
{
    feld->setFocus();
    probe::keyClick(feld, Qt::Key_A, Qt::ControlModifier);
    probe::keyClick(feld, Qt::Key_Backspace);
    probe::paste(feld, text);
}

} // namespace

class BadInputTest : public QObject {
    Q_OBJECT

    probe::Recorder rec;

    static TButton* drillButton(int nr)
    {
        return nr == 3 ? Form1->Button3 : nr == 4 ? Form1->Button4 : Form1->Button6;
    }

private slots:
    void initTestCase()
    {
        probe::initialise();
        rtl::RandSeed(4711);
        probe::startProgram({"zelmo", "adfree"});
        rec.install();
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }

    void cleanupTestCase() { probe::endProgram(); }

    void init() { rec.clear(); }

    // Nothing but the intended box: no help, no shell, and the main menu
    // back with every other window hidden.
    void cleanup()
    {
        QVERIFY(rec.help.empty());
        QVERIFY(rec.shell.empty());
        QVERIFY(Form1->isVisible() && Form1->isEnabled());
        for (TForm* f : {static_cast<TForm*>(Form2), static_cast<TForm*>(Form3), static_cast<TForm*>(Form5)})
            QVERIFY(!f->isVisible() && !f->isModal());
    }

    void answerFields_data()
    {
        QTest::addColumn<QString>("zaehler");
        QTest::addColumn<QString>("nenner");
        QTest::addColumn<int>("ez");
        QTest::addColumn<int>("en");
        QTest::addColumn<bool>("richtig");
        // Edits without a limit of their own hold what the platform's
        // single-line edit holds: 32767 characters.
        QTest::newRow("long numerator") << "3" + lang(39999, '0') << "4" << 3 << 4 << false;
        QTest::newRow("long blanks then 3") << lang(20000, ' ') + "3" << "4" << 3 << 4 << true;
        QTest::newRow("arabic-indic 3") << "٣" << "4" << 3 << 4 << false;
        QTest::newRow("fullwidth 3") << "３" << "4" << 3 << 4 << false;
        QTest::newRow("umlaut") << "ä" << "" << 0 << 1 << false;
        QTest::newRow("emoji") << "😀" << "😀" << 3 << 4 << false;
        QTest::newRow("rtl mark before") << "\u200F3" << "4" << 3 << 4 << false;
        QTest::newRow("ltr mark after") << "3" << "4\u200E" << 3 << 4 << false;
        QTest::newRow("tab before") << "\t3" << "4" << 3 << 4 << false;
        QTest::newRow("line break after") << "3\n" << "4" << 3 << 4 << false;
        QTest::newRow("nul inside") << QString("3") + QChar(0) << "4" << 3 << 4 << false;
        QTest::newRow("lone minus, solution 0") << "-" << "" << 0 << 1 << false;
        QTest::newRow("lone plus") << "+" << "4" << 3 << 4 << false;
        QTest::newRow("dollar, solution 0") << "$" << "" << 0 << 1 << false;
        QTest::newRow("0x, solution 0") << "0x" << "" << 0 << 1 << false;
        QTest::newRow("0x3 over 0X4") << "0x3" << "0X4" << 3 << 4 << true;
        QTest::newRow("$FFFFFFFF is -1") << "$FFFFFFFF" << "1" << -1 << 1 << true;
        QTest::newRow("$FFFFFFFD is -3") << "$FFFFFFFD" << "4" << -3 << 4 << true;
        QTest::newRow("$FFFFFFFC below") << "3" << "$FFFFFFFC" << -3 << 4 << true;
        QTest::newRow("-2147483648 over -1") << "-2147483648" << "-1" << 3 << 4 << false;
        QTest::newRow("-2147483648 twice") << "-2147483648" << "-2147483648" << 1 << 1 << false;
        QTest::newRow("2147483648, solution 0") << "2147483648" << "" << 0 << 1 << false;
        QTest::newRow("0 over 2147483648") << "0" << "2147483648" << 0 << 1 << false;
        QTest::newRow("0 over -2147483648") << "0" << "-2147483648" << 0 << 1 << true;
        QTest::newRow("denominator + 65536") << "3" << "65540" << 3 << 4 << false;
        QTest::newRow("denominator 2^32 + 4") << "3" << "4294967300" << 3 << 4 << false;
    }

    void answerFields()
    {
        QFETCH(QString, zaehler);
        QFETCH(QString, nenner);
        QFETCH(int, ez);
        QFETCH(int, en);
        QFETCH(bool, richtig);
        drive::inDrill(Form1->Button6, [&] {
            drive::inExercise([&] {
                // The solution the check compares against, set by hand.
                Unit4::aufgabe.ergebnis_zaehler = ez;
                Unit4::aufgabe.ergebnis_nenner = static_cast<uint16_t>(en);
                einfuegen(Form5->Edit1->lineEdit(), zaehler);
                einfuegen(Form5->Edit2->lineEdit(), nenner);
                probe::keyClick(Form5->Edit2->lineEdit(), Qt::Key_Return, Qt::NoModifier, "\r");
                QCOMPARE(Form5->Label1->text(), richtig ? QString("RICHTIG") : QString("FALSCH"));
                QCOMPARE(Form5->StatusBar1->panelText(0),
                         std::string(richtig ? "1 von 1 gleich 100%" : "0 von 1 gleich 0%"));
                QCOMPARE(Form5->StatusBar1->panelText(2), std::string(richtig ? "Richtig" : "Falsch"));
                // The fields keep what was pasted, no message, the window stays.
                QCOMPARE(Form5->Edit1->text(), zaehler.left(32767));
                QCOMPARE(Form5->Edit2->text(), nenner.left(32767));
                QVERIFY(rec.boxes.empty());
                QVERIFY(Form5->isVisible() && Form5->isModal() && !Form3->isVisible());
                // The next exercise comes as always.
                probe::keyClick(Form5->Edit1->lineEdit(), Qt::Key_Return, Qt::NoModifier, "\r");
                QVERIFY(Unit5::wartet_auf_ergebnis);
                QVERIFY(Form5->Edit1->text().isEmpty() && Form5->Edit2->text().isEmpty());
            });
        });
    }

    // A new exercise empties the answer fields for good: nothing of the last
    // answer is left to undo. An emptying that could be undone kept every
    // answer of a session in memory.
    void undoInAFreshExercise()
    {
        drive::inDrill(Form1->Button3, [&] {
            drive::inExercise([&] {
                for (QLineEdit* f : {Form5->Edit1->lineEdit(), Form5->Edit2->lineEdit()}) {
                    f->setFocus();
                    probe::type(f, "12");
                }
                probe::keyClick(Form5->Edit2->lineEdit(), Qt::Key_Return, Qt::NoModifier, "\r");
                QVERIFY(!Unit5::wartet_auf_ergebnis);
                probe::keyClick(Form5->Edit2->lineEdit(), Qt::Key_Return, Qt::NoModifier, "\r");
                QVERIFY(Unit5::wartet_auf_ergebnis);
                for (QLineEdit* f : {Form5->Edit1->lineEdit(), Form5->Edit2->lineEdit()}) {
                    probe::keyClick(f, Qt::Key_Z, Qt::ControlModifier);
                    QCOMPARE(f->text(), QString());
                    QVERIFY(!f->isUndoAvailable());
                }
            });
        });
    }

    void numberField_data()
    {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("feld");   // what the four-character field keeps
        QTest::addColumn<QString>("ergebnis"); // the result line, when there is one
        QTest::addColumn<QString>("box");      // the message box, when there is one
        QTest::newRow("long digits") << lang(10000, '9') << "9999" << "" << kBereich;
        QTest::newRow("$FFFFFFFF") << "$FFFFFFFF" << "$FFF" << "" << kBereich;
        QTest::newRow("-2147483648") << "-2147483648" << "-214" << "" << kBereich;
        QTest::newRow("2147483648") << "2147483648" << "2147" << "" << kBereich;
        QTest::newRow("-0") << "-0" << "-0" << "" << kBereich;
        QTest::newRow("lone minus") << "-" << "-" << "" << "'-" + kFehler;
        QTest::newRow("lone plus") << "+" << "+" << "" << "'+" + kFehler;
        QTest::newRow("dollar") << "$" << "$" << "" << "'$" + kFehler;
        QTest::newRow("0x") << "0x" << "0x" << "" << "'0x" + kFehler;
        QTest::newRow("umlauts") << "äöüßä" << "äöüß" << "" << "'äöüß" + kFehler;
        QTest::newRow("emoji") << "😀😀😀" << "😀😀" << "" << "'😀😀" + kFehler;
        // The limit splits the last emoji; the half left over reads as "?".
        QTest::newRow("digits and emoji") << "123😀" << "123" + QString(QChar(0xD83D)) << "" << "'123?" + kFehler;
        QTest::newRow("arabic-indic") << "٣٣" << "٣٣" << "" << "'٣٣" + kFehler;
        QTest::newRow("rtl mark") << "\u200F12" << "\u200F12" << "" << "'\u200F12" + kFehler;
        QTest::newRow("tab") << "\t12" << "\t12" << "" << "'\t12" + kFehler;
        QTest::newRow("no-break space") << "\u00A012" << "\u00A012" << "" << "'\u00A012" + kFehler;
        QTest::newRow("line break") << "1\n2" << "1\n2" << "" << "'1\n2" + kFehler;
        // The message travels as a C string and ends at the NUL, as it would
        // in the platform's message box.
        QTest::newRow("nul") << QString(QChar(0)) + "5" << QString(QChar(0)) + "5" << "" << "'";
        QTest::newRow("leading blank") << " 12" << " 12" << "2 x 2 x 3" << "";
        QTest::newRow("$3E7") << "$3E7" << "$3E7" << "3 x 3 x 3 x 37" << "";
        QTest::newRow("x3e7") << "x3e7" << "x3e7" << "3 x 3 x 3 x 37" << "";
        QTest::newRow("0x3E7 cut to 0x3E") << "0x3E7" << "0x3E" << "2 x 31" << "";
    }

    void numberField()
    {
        QFETCH(QString, eingabe);
        QFETCH(QString, feld);
        QFETCH(QString, ergebnis);
        QFETCH(QString, box);
        drive::inFactorisation([&] {
            Form2->Edit1->setText("6");
            Form2->Button2->click();
            QCOMPARE(Form2->Label3->text(), QString("2 x 3"));
            einfuegen(Form2->Edit1->lineEdit(), eingabe);
            QCOMPARE(Form2->Edit1->text(), feld);
            probe::keyClick(Form2->Edit1->lineEdit(), Qt::Key_Return, Qt::NoModifier, "\r");
            if (box.isEmpty()) {
                QVERIFY(rec.boxes.empty());
                QCOMPARE(Form2->Label3->text(), ergebnis);
            } else {
                QCOMPARE(rec.boxes.size(), size_t(1));
                QCOMPARE(QString::fromStdString(rec.boxes[0].text), box);
                const bool bereich = box == kBereich;
                QCOMPARE(QString::fromStdString(rec.boxes[0].caption), bereich ? "Hinweis..." : "Vadivaduvevud");
                QCOMPARE(rec.boxes[0].flags, bereich ? MB_OK : (MB_OK | MB_ICONERROR));
                QCOMPARE(Form2->Label3->text(), QString("2 x 3"));
            }
            // The window stays with the text as it was.
            QVERIFY(Form2->isVisible() && Form2->isModal());
            QCOMPARE(Form2->Edit1->text(), feld);
        });
    }

    void optionFields_data()
    {
        QTest::addColumn<int>("drill");
        QTest::addColumn<QString>("terme");
        QTest::addColumn<QString>("nenner");
        QTest::addColumn<QString>("termeStart");
        QTest::addColumn<QString>("nennerStart");
        // The term field keeps one character, the limit field three.
        QTest::newRow("arabic-indic 4") << 3 << "٤" << "20" << "2" << "20";
        QTest::newRow("fullwidth 4") << 3 << "４" << "20" << "2" << "20";
        QTest::newRow("emoji halved") << 3 << "😀" << "😀" << "2" << "10";
        QTest::newRow("rtl marks") << 3 << "\u200F" << "\u200F40" << "2" << "10";
        QTest::newRow("tab") << 3 << "\t" << "\t20" << "2" << "10";
        QTest::newRow("lone signs") << 3 << "-" << "+" << "2" << "10";
        QTest::newRow("$FFFFFFFF") << 3 << "$FFFFFFFF" << "$FFFFFFFF" << "2" << "10";
        QTest::newRow("0x") << 3 << "0x" << "0x" << "2" << "10";
        QTest::newRow("-2147483648") << 3 << "-2147483648" << "-2147483648" << "2" << "10";
        QTest::newRow("2147483648 keeps 2 and 214") << 3 << "2147483648" << "2147483648" << "2" << "10";
        QTest::newRow("4294967296 keeps 4") << 3 << "4294967296" << "40000" << "4" << "10";
        QTest::newRow("4294967296, mul drill") << 4 << "4294967296" << "15 " << "3" << "10";
        QTest::newRow("5 and 4000, mixed drill") << 6 << "5abc" << "4000" << "5" << "40";
        QTest::newRow("20 and a half emoji") << 3 << "3" << "20😀" << "3" << "10";
        QTest::newRow("line break") << 3 << "\n" << "30\n" << "2" << "10";
        QTest::newRow("long paste") << 6 << lang(5000, '4') << lang(5000, '5') << "4" << "20";
    }

    void optionFields()
    {
        QFETCH(int, drill);
        QFETCH(QString, terme);
        QFETCH(QString, nenner);
        QFETCH(QString, termeStart);
        QFETCH(QString, nennerStart);
        drive::inDrill(drillButton(drill), [&] {
            einfuegen(Form3->ComboBox1->lineEdit(), terme);
            einfuegen(Form3->ComboBox2->lineEdit(), nenner);
            QVERIFY(Form3->ComboBox1->currentText().size() <= 1);
            QVERIFY(Form3->ComboBox2->currentText().size() <= 3);
            drive::inExercise([&] {
                QCOMPARE(Form3->ComboBox1->currentText(), termeStart);
                QCOMPARE(Form3->ComboBox2->currentText(), nennerStart);
                const int n = termeStart.toInt();
                QCOMPARE(Form5->zaehler3->isVisible(), n >= 3);
                QCOMPARE(Form5->zaehler5->isVisible(), n == 5);
                QVERIFY(Unit5::wartet_auf_ergebnis);
            });
            // Silently corrected: no box; the lists are as they were.
            QVERIFY(rec.boxes.empty());
            QCOMPARE(Form3->ComboBox2->count(), 6);
            QCOMPARE(Form3->ComboBox1->count(), Unit4::max_terme == 5 ? 4 : 2);
        });
    }

    void commandLine_data()
    {
        QTest::addColumn<QByteArrayList>("parameter");
        QTest::addColumn<bool>("werbung");
        QTest::newRow("none") << QByteArrayList{} << true;
        QTest::newRow("empty parameter") << QByteArrayList{""} << false;
        QTest::newRow("adfree") << QByteArrayList{"adfree"} << false;
        QTest::newRow("adfree and rtl mark") << QByteArrayList{"adfree\u200F"} << false;
        QTest::newRow("adfree with nul") << QByteArrayList{QByteArray("adfree\0x", 8)} << false;
        QTest::newRow("invalid utf-8") << QByteArrayList{"\xff\xfe\xc3"} << false;
        QTest::newRow("very long") << QByteArrayList{QByteArray(100000, 'a')} << false;
        QTest::newRow("-2147483648") << QByteArrayList{"-2147483648"} << false;
        QTest::newRow("$FFFFFFFF") << QByteArrayList{"$FFFFFFFF"} << false;
        QTest::newRow("many") << QByteArrayList(1000, "adfree") << false;
        QTest::newRow("control characters") << QByteArrayList{"\t\r\n\x1b"} << false;
    }

    void commandLine()
    {
        QFETCH(QByteArrayList, parameter);
        QFETCH(bool, werbung);
        std::vector<std::string> zeile{"zelmo"};
        for (const QByteArray& p : parameter) zeile.emplace_back(p.constData(), size_t(p.size()));
        rtl::SetCommandLine(zeile);
        TForm1 hauptfenster;
        hauptfenster.FormCreate();
        QCOMPARE(hauptfenster.werbung_zeigen, werbung);
        QCOMPARE(rtl::ParamCount(), int(parameter.size()));
        rtl::SetCommandLine({"zelmo", "adfree"});
    }

    void helpTopics_data()
    {
        QTest::addColumn<QByteArray>("thema");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("fits exactly") << QByteArray(242, 'a');
        QTest::newRow("one too long") << QByteArray(243, 'a');
        QTest::newRow("very long") << QByteArray(100000, 'a');
        QTest::newRow("quotes") << QByteArray("x\"),JumpID(\"\",\"hilfe_allg");
        // The cut falls inside a character of two, three and four bytes.
        QTest::newRow("umlauts") << "x" + QString(200, QChar(0xe4)).toUtf8();
        QTest::newRow("euro signs") << QString(100, QChar(0x20ac)).toUtf8();
        QTest::newRow("emoji") << "xy" + QString::fromUtf8("😀").repeated(100).toUtf8();
        QTest::newRow("rtl marks") << QString("\u202Etest_add\u200F").toUtf8();
        QTest::newRow("control characters") << QByteArray("\r\n\t\x1b");
        QTest::newRow("nul inside") << QByteArray("vorb\0add", 8);
        QTest::newRow("$FFFFFFFF") << QByteArray("$FFFFFFFF");
        QTest::newRow("-2147483648") << QByteArray("-2147483648");
    }

    void helpTopics()
    {
        QFETCH(QByteArray, thema);
        const std::string topic(thema.constData(), size_t(thema.size()));
        const std::string voll = "JumpID(\"\",\"" + topic + "\")";
        Application.HelpJump(topic);
        QCOMPARE(rec.help.size(), size_t(2));
        QCOMPARE(rec.help[0].command, unsigned(rtl::HELP_CONTENTS));
        QCOMPARE(rec.help[1].command, unsigned(rtl::HELP_COMMAND));
        const std::string& gesendet = rec.help[1].data;
        // At most 255 bytes, the start of the whole command, and cut no
        // shorter than needed (a character split by the cut may go whole).
        const std::string bisNul = std::string(voll.c_str()).substr(0, 255);
        QVERIFY2(gesendet.size() <= 255, gesendet.c_str());
        QCOMPARE(voll.compare(0, gesendet.size(), gesendet), 0);
        QVERIFY(gesendet.size() + 3 >= bisNul.size());
        rec.help.clear();
    }

    // Two access keys in quick succession in the main menu: the first opens
    // the options dialog, and the second must find the main menu hidden.
    // A button that clicked only after a delay let the second open a second
    // modal window from the hidden menu, and the program hung.
    void accessKeysInQuickSuccession()
    {
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        bool imDialog = false;
        int maxTerme = 0;
        QString titel;
        // The second key waits in the queue ahead of the checks.
        probe::later([&] { probe::keyClick(Form1->Button4, Qt::Key_M, Qt::AltModifier, "m"); });
        drive::inModal([] { probe::keyClick(Form1->Button3, Qt::Key_A, Qt::AltModifier, "a"); }, Form3,
                       [] { Form3->Button2->click(); },
                       [&] {
                           imDialog = Form3->isModal() && Form3->isVisible() && !Form1->isVisible();
                           maxTerme = Unit4::max_terme;
                           titel = Form3->windowTitle();
                       });
        QVERIFY(imDialog);
        QCOMPARE(maxTerme, 5);
        QCOMPARE(titel, QString("Optionen zur Übung von Addition und Subtraktion"));
        QCOMPARE(Unit4::uebung_titel, std::string("Übung von Addition und Subtraktion"));
        // Whatever the second key set off has run once the queue is drained
        // and no button of the main menu waits to click later.
        bool drained = false;
        drive::later([&] { drained = true; });
        QTRY_VERIFY(drained);
        for (QAbstractButton* button : Form1->findChildren<QAbstractButton*>())
            QVERIFY2(QAbstractEventDispatcher::instance()->registeredTimers(button).isEmpty(),
                     qPrintable(button->text()));
        QVERIFY(!Form3->isVisible() && !Form3->isModal());
    }
};

QTEST_MAIN(BadInputTest)
#include "test_bad_input.moc"
