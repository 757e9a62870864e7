// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every help hook of every window: which request it sends, naming which
// help file and which owner.
#include <QtTest>

#include <functional>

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

// Puts a recorder in place of the WinHelp handler, then clicks help buttons and presses F1 in the
// application's windows and compares what arrived. The recorder appends to the shared requests
// list and the expect helpers read it, so the list has to be empty before each action: init()
// clears it before a test and pressF1() before a key. Qt Test runs the slots in the order of
// declaration, and the last one finalizes the application, so new tests belong above it.
struct Request {
    QWidget* owner;
    std::string file;
    unsigned command;
    std::string data; // the command text, or the number
};

std::vector<Request> requests;
// The recorder's answer to HELP_CONTENTS. One test sets it to false, and init() sets it back so
// that the refusal cannot reach the next test.
bool contentsAccepted = true;

std::string jump(const std::string& topic)
{
    // jump("test_add") gives JumpID("","test_add"): 13 fixed characters around the topic.
    return "JumpID(\"\",\"" + topic + "\")";
}

} // namespace

class HelpHooksTest : public QObject {
    Q_OBJECT

    // Expects exactly the two requests of a topic jump.
    static void expectTopic(const std::string& topic, const std::string& file, QWidget* owner)
    {
        // The size comes first because a failed QCOMPARE leaves the function, so the indexing
        // below stays in range. It leaves just this helper; the calling test goes on.
        QCOMPARE(requests.size(), size_t(2));
        QCOMPARE(requests[0].command, unsigned(rtl::HELP_CONTENTS));
        QCOMPARE(requests[0].data, std::string("0"));
        QCOMPARE(requests[1].command, unsigned(rtl::HELP_COMMAND));
        QCOMPARE(requests[1].data, jump(topic));
        for (const auto& r : requests) {
            QCOMPARE(r.file, file);
            QCOMPARE(r.owner, owner);
        }
    }

    static void expectContext(int context, const std::string& file, QWidget* owner)
    {
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].command, unsigned(rtl::HELP_CONTEXT));
        QCOMPARE(requests[0].data, std::to_string(context));
        QCOMPARE(requests[0].file, file);
        QCOMPARE(requests[0].owner, owner);
    }

    static void pressF1(QWidget* focus)
    {
        // expectContext() wants exactly one request, so those of an earlier click or key must go
        // first.
        requests.clear();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F1);
    }

private slots:
    void initTestCase()
    {
        quietOffscreenLog();
        rtl::SetCommandLine({"zelmo", "adfree"});
        int argc = 0;
        Application.Initialize(argc, nullptr);
        // Nothing at start-up asks for help.
        rtl::setWinHelpHandler([](QWidget* owner, const std::string& file, unsigned command, quintptr data) {
            // For HELP_COMMAND the number is the address of the command text, which is copied here
            // at once; for other commands the number itself is kept as text.
            const std::string text = command == rtl::HELP_COMMAND ? std::string(reinterpret_cast<const char*>(data))
                                                                  : std::to_string(data);
            requests.push_back({owner, file, command, text});
            // Just the contents request can be refused; other commands report success.
            return command != rtl::HELP_CONTENTS || contentsAccepted;
        });
        // The recorder is already installed, so a request made by the two calls below would be
        // caught.
        zelmo_vorbereiten();
        Form1->Show();
        QVERIFY(requests.empty());
    }

    void init()
    {
        requests.clear();
        contentsAccepted = true;
    }

    void mainMenu()
    {
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form1->Button5->click();
        expectTopic("hilfe_allg", "zelmo.hlp", Form1);

        // The numbers do not follow the button names. Button5 has 1, the same as the window's own
        // number tested below.
        const std::pair<TButton*, int> contexts[] = {
            {Form1->Button1, 2}, {Form1->Button2, 3}, {Form1->Button3, 4},
            {Form1->Button4, 6}, {Form1->Button5, 1}, {Form1->Button6, 7},
        };
        for (const auto& [button, context] : contexts) {
            pressF1(button);
            expectContext(context, "zelmo.hlp", Form1);
        }
        // Without a focused control the window's own number counts.
        requests.clear();
        Form1->setFocus();
        QTest::keyClick(Form1, Qt::Key_F1);
        expectContext(1, "zelmo.hlp", Form1);
    }

    void factorisationWindow()
    {
        drive::inFactorisation([&] {
            // The list is still empty from init(), so this also shows that opening the window
            // sends no request.
            Form2->Button3->click();
            expectTopic("Primfaktoren", "zelmo.hlp", Form2);
            // The number field has no number of its own and falls back to the window's.
            for (QWidget* w : std::initializer_list<QWidget*>{Form2->Edit1->lineEdit(), Form2->Button1, Form2->Button2,
                                                                Form2->Button3}) {
                pressF1(w);
                expectContext(3, "zelmo.hlp", Form2);
            }
        });
    }

    void optionsDialogAndExerciseWindow_data()
    {
        QTest::addColumn<int>("drill");
        QTest::addColumn<QString>("topic");
        QTest::newRow("addition") << 3 << "vorb_add";
        QTest::newRow("multiplication") << 4 << "vorb_mul";
        QTest::newRow("mixed") << 6 << "vorb_gem";
    }

    void optionsDialogAndExerciseWindow()
    {
        QFETCH(int, drill);
        QFETCH(QString, topic);
        TButton* b = drill == 3 ? Form1->Button3 : drill == 4 ? Form1->Button4 : Form1->Button6;
        drive::inDrill(b, [&] {
            // The application's file, owned by the main window though it is hidden.
            Form3->Button3->click();
            // File names are compared with their case: here "Zelmo.hlp" with Form1 as owner, while
            // the main menu and Form2 send "zelmo.hlp" and name themselves.
            expectTopic(topic.toStdString(), "Zelmo.hlp", Form1);
            for (QWidget* w : std::initializer_list<QWidget*>{Form3->ComboBox1, Form3->ComboBox2, Form3->Button1,
                                                                Form3->Button2, Form3->Button3}) {
                pressF1(w);
                expectContext(4, "Zelmo.hlp", Form1);
            }
            drive::inExercise([&] {
                // The F1 loop above leaves its last request behind; with the two of the click
                // there would be three.
                requests.clear();
                Form5->Button3->click();
                expectTopic("test_add", "Zelmo.hlp", Form1);
                for (QWidget* w : std::initializer_list<QWidget*>{Form5->Edit1->lineEdit(), Form5->Edit2->lineEdit(),
                                                                    Form5->Button1, Form5->Button2, Form5->Button3}) {
                    pressF1(w);
                    expectContext(5, "Zelmo.hlp", Form1);
                }
            });
        });
    }

    void promotionPanelF1DoesNothing()
    {
        requests.clear();
        QTest::keyClick(Form6, Qt::Key_F1);
        QVERIFY(requests.empty());
    }

    void failedContentsSendsNoJump()
    {
        contentsAccepted = false;
        Form1->Button5->click();
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].command, unsigned(rtl::HELP_CONTENTS));
    }

    void jumpCommandIsCutAt255()
    {
        // 300 letters make a command of 313 characters. Cut to 255 it keeps 244 of them and loses
        // the closing quote and bracket.
        Application.HelpJump(std::string(300, 'a'));
        QCOMPARE(requests.size(), size_t(2));
        QCOMPARE(requests[1].data.size(), size_t(255));
        QCOMPARE(requests[1].data, jump(std::string(300, 'a')).substr(0, 255));
    }

    void quitAtTheEnd()
    {
        // No help request can be tested after this call, so this slot has to stay the last one.
        Application.Finalize();
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].command, unsigned(rtl::HELP_QUIT));
        QCOMPARE(requests[0].data, std::string("0"));
        QCOMPARE(requests[0].file, std::string("Zelmo.hlp"));
    }
};

QTEST_MAIN(HelpHooksTest)
#include "test_help_hooks.moc"
