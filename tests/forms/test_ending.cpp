// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every way to end the program, from every place a pupil can be, with the
// event loop running as in the program: "&Ende", the application's own
// end request, the desktop session's quit at logout, and the signals. Each
// ends the run, closes what is open and tells help to quit; the real
// program then exits with status 0.
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <functional>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/start.h"
#include "engine/unit4.h"
#include "platform/application.h"
#include "platform/rtl.h"
#include "platform/winhelp.h"
#include "promo/unit6.h"
#include "tests/support/drive.h"
#include "tests/support/quiet_log.h"

using namespace vcl;

namespace {

// The signals this test was started with ignored, as nohup leaves SIGHUP:
// a program started from here inherits that.
const sigset_t ignoredAtStart = [] {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) sigaddset(&set, sig);
    }
    return set;
}();

// Whether the process has its own handler for the signal (SigCgt in its
// status): from then on the signal ends it through its event loop.
bool catches(qint64 pid, int sig)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && ((mask >> (sig - 1)) & 1u);
        }
    }
    return false;
}

int signalOf(const QString& way)
{
    return way == "SIGTERM" ? SIGTERM : way == "SIGINT" ? SIGINT : way == "SIGHUP" ? SIGHUP : 0;
}

// A help viewer that takes requests and never answers: a socket that
// listens and never accepts.
class SilentViewer {
public:
    explicit SilentViewer(const QString& path)
    {
        ::unlink(QFile::encodeName(path).constData());
        path_ = path;
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
        listening_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 16) == 0;
    }
    ~SilentViewer()
    {
        ::close(fd_);
        ::unlink(QFile::encodeName(path_).constData());
    }
    bool listening() const { return listening_; }

private:
    QString path_;
    int fd_ = -1;
    bool listening_ = false;
};

} // namespace

class EndingTest : public QObject {
    Q_OBJECT

    QTemporaryDir helpDir;
    std::vector<unsigned> helpCommands;
    bool toSilentViewer = false;

    // Gets to the state, then runs end there.
    static void reach(const QString& state, const std::function<void()>& end)
    {
        if (state == "main menu") {
            end();
        } else if (state == "help open") {
            Form1->Button5->click();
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
        QVERIFY(QFile(helpDir.filePath("zelmo.hlp")).open(QIODevice::WriteOnly));
        rtl::setWinHelpHandler([this](QWidget*, const std::string& file, unsigned command, quintptr data) {
            helpCommands.push_back(command);
            if (!toSilentViewer) return true;
            rtl::HelpViewerSettings settings;
            settings.fileFolders = {helpDir.path()};
            settings.serverName = helpDir.filePath("hilfe");
            return rtl::postToHelpViewer(settings, file, command, data);
        });
    }

    void cleanupTestCase() { rtl::setWinHelpHandler({}); }

    void everyWayFromEveryState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("way");
        for (const char* state :
             {"main menu", "help open", "options dialog", "exercise window", "factorisation window"}) {
            for (const char* way : {"Ende", "Terminate", "session quit", "SIGTERM", "SIGINT", "SIGHUP"}) {
                // "&Ende" is in the main menu, which takes no input while a
                // modal window is open.
                const bool menu = QString(state) == "main menu" || QString(state) == "help open";
                if (QString(way) == "Ende" && !menu) continue;
                QTest::addRow("%s, %s", state, way) << state << way;
            }
        }
    }

    void everyWayFromEveryState()
    {
        QFETCH(QString, state);
        QFETCH(QString, way);
        // Started without parameters: the panel is there too.
        rtl::SetCommandLine({"zelmo"});
        zelmo_vorbereiten();
        helpCommands.clear();
        std::optional<SilentViewer> viewer;
        toSilentViewer = state == "help open";
        if (toSilentViewer) {
            viewer.emplace(helpDir.filePath("hilfe"));
            QVERIFY(viewer->listening());
        }

        bool reached = false, stuck = false;
        QString notHandled;
        drive::later([&] {
            reach(state, [&] {
                reached = true;
                if (way == "Ende") {
                    Form1->Button1->click();
                } else if (way == "Terminate") {
                    Application.Terminate();
                } else if (way == "session quit") {
                    // What the session manager sends the application at logout.
                    QEvent quit(QEvent::Quit);
                    QCoreApplication::sendEvent(qApp, &quit);
                } else {
                    const int sig = signalOf(way);
                    struct sigaction now {};
                    ::sigaction(sig, nullptr, &now);
                    if (now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN) {
                        notHandled = way;
                        Application.Terminate();
                        return;
                    }
                    ::raise(sig);
                    QTRY_VERIFY(Application.Terminated());
                }
            });
        });
        // A run that does not end is ended here, and fails.
        QTimer rescue;
        rescue.setSingleShot(true);
        connect(&rescue, &QTimer::timeout, [&] {
            stuck = true;
            for (TForm* f : Application.Forms())
                if (f->isModal()) f->setModalResult(mrCancel);
            QCoreApplication::exit(0);
        });
        rescue.start(3000);
        Application.Run();
        rescue.stop();

        QVERIFY(reached);
        QVERIFY2(notHandled.isEmpty(), qPrintable(notHandled + " would end the program abruptly"));
        QVERIFY2(!stuck, "the event loop went on after the end was requested");
        QVERIFY(Application.Terminated());
        for (TForm* f : Application.Forms()) QVERIFY(!f->isModal());

        QElapsedTimer clock;
        clock.start();
        Application.Finalize();
        // Help is told to quit, and a viewer that does not answer holds up
        // the end by half a second at most.
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(Application.Forms().empty());
        QVERIFY(!Form1 && !Form2 && !Form3 && !Form5 && !Form6);
        QVERIFY(!helpCommands.empty());
        QCOMPARE(helpCommands.back(), unsigned(rtl::HELP_QUIT));
        toSilentViewer = false;
    }

    // The real program, ended by a signal in its main menu: a normal exit
    // with status 0, soon.
    void signalsEndTheRealProgram_data()
    {
        QTest::addColumn<int>("sig");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalsEndTheRealProgram()
    {
        QFETCH(int, sig);
        if (sigismember(&ignoredAtStart, sig))
            QSKIP("started with the signal ignored, which the program inherits and keeps");
        QTemporaryDir runtime;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Keeps its help requests away from a viewer the user may have open.
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo"), {QStringLiteral("adfree")});
        QVERIFY(program.waitForStarted(10000));
        auto reap = qScopeGuard([&program] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(5000);
            }
        });
        // Before its handler is in place a signal ends it as any program; the
        // start may take long on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(program.state() != QProcess::Running || catches(program.processId(), sig), 30000);
        QCOMPARE(program.state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(program.processId()), sig), 0);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_MAIN(EndingTest)
#include "test_ending.moc"
