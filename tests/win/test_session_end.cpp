// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows' requests to end the program, from every place a pupil can be:
// the end of the session (WM_QUERYENDSESSION, WM_ENDSESSION) and a request
// to close as taskkill sends it (WM_CLOSE). Each ends the run as "&Ende"
// does and tells help to quit; the real program then exits with status 0,
// also when the real taskkill asks.
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <functional>
#include <vector>

#include "app/start.h"
#include "platform/application.h"
#include "platform/rtl.h"
#include "platform/winhelp.h"
#include "tests/support/drive.h"
#include "tests/support/quiet_log.h"

// Last: its macros carry the same names as the toolkit's own constants.
#include <windows.h>

using namespace vcl;

namespace {

// The program's hidden window for end requests, in the given process.
HWND endWindowOf(DWORD pid)
{
    HWND found = nullptr;
    while ((found = ::FindWindowExW(nullptr, found, L"ZelmoEndRequests", nullptr))) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(found, &owner);
        if (owner == pid) return found;
    }
    return nullptr;
}

// What Windows sends at the end of a session: first the question, which a
// program may answer with "not now", then the end itself.
bool endSession(HWND window)
{
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK, 10000, &answer))
        return false;
    if (!answer) return false;
    DWORD_PTR ignored = 0;
    return ::SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_BLOCK, 10000, &ignored) != 0;
}

} // namespace

class SessionEndTest : public QObject {
    Q_OBJECT

    std::vector<unsigned> helpCommands;

    static void reach(const QString& state, const std::function<void()>& end)
    {
        if (state == "main menu") {
            end();
        } else if (state == "options dialog") {
            drive::inDrill(Form1->Button6, end);
        } else if (state == "exercise window") {
            drive::inDrill(Form1->Button3, [&] { drive::inExercise(end); });
        } else if (state == "factorisation window") {
            drive::inFactorisation(end);
        }
    }

private slots:
    void initTestCase()
    {
        quietOffscreenLog();
        int argc = 0;
        Application.Initialize(argc, nullptr);
        Application.setMessageBoxHandler([](const std::string&, const std::string&, int) { return IDOK; });
        rtl::setWinHelpHandler([this](QWidget*, const std::string&, unsigned command, quintptr) {
            helpCommands.push_back(command);
            return true;
        });
    }

    void cleanupTestCase() { rtl::setWinHelpHandler({}); }

    void everyRequestFromEveryState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("way");
        for (const char* state : {"main menu", "options dialog", "exercise window", "factorisation window"})
            for (const char* way : {"session end", "close request"}) QTest::addRow("%s, %s", state, way) << state << way;
    }

    void everyRequestFromEveryState()
    {
        QFETCH(QString, state);
        QFETCH(QString, way);
        rtl::SetCommandLine({"zelmo"});
        zelmo_vorbereiten();
        helpCommands.clear();

        bool reached = false, stuck = false, sent = false;
        drive::later([&] {
            reach(state, [&] {
                reached = true;
                const HWND window = endWindowOf(::GetCurrentProcessId());
                if (!window) return;
                if (way == "session end") {
                    sent = endSession(window);
                } else {
                    sent = ::PostMessageW(window, WM_CLOSE, 0, 0) != 0;
                    QTRY_VERIFY(Application.Terminated());
                }
            });
        });
        QTimer rescue;
        rescue.setSingleShot(true);
        connect(&rescue, &QTimer::timeout, [&] {
            stuck = true;
            for (TForm* f : Application.Forms())
                if (f->isModal()) f->setModalResult(mrCancel);
            QCoreApplication::exit(0);
        });
        rescue.start(5000);
        Application.Run();
        rescue.stop();

        QVERIFY(reached);
        QVERIFY2(sent, "the program's window for end requests is missing or refused the session's end");
        QVERIFY2(!stuck, "the event loop went on after the end was requested");
        QVERIFY(Application.Terminated());
        for (TForm* f : Application.Forms()) QVERIFY(!f->isModal());
        Application.Finalize();
        QVERIFY(Application.Forms().empty());
        QVERIFY(!helpCommands.empty());
        QCOMPARE(helpCommands.back(), unsigned(HELP_QUIT)); // windows.h's macro, of the same value as rtl::HELP_QUIT
    }

    // The real program in its main menu, ended by the session's end, by a
    // posted close request and by the system's own taskkill.
    void endRequestsEndTheRealProgram_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("session end") << "session end";
        QTest::newRow("close request") << "close request";
        QTest::newRow("taskkill") << "taskkill";
    }

    void endRequestsEndTheRealProgram()
    {
        QFETCH(QString, way);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo.exe"), {QStringLiteral("adfree")});
        QVERIFY(program.waitForStarted(20000));
        auto reap = qScopeGuard([&program] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(5000);
            }
        });
        const auto pid = DWORD(program.processId());
        // The window exists once the program's application object does.
        HWND window = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((window = endWindowOf(pid)) != nullptr, 30000);
        if (way == "session end") {
            QVERIFY(endSession(window));
        } else if (way == "close request") {
            QVERIFY(::PostMessageW(window, WM_CLOSE, 0, 0));
        } else {
            QCOMPARE(QProcess::execute(QStringLiteral("taskkill"), {QStringLiteral("/PID"), QString::number(pid)}),
                     0);
        }
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_MAIN(SessionEndTest)
#include "test_session_end.moc"
