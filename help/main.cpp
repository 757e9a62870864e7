// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// zelmo-help: shows Zelmo's help file. The program starts it on its first
// help request and then talks to it through a local socket (platform/helprequest.h);
// it ends when the last program that asked for help has ended. Started by
// hand with a file name, it shows that file's contents and stays until its
// window is closed.
#include "help/helpcontroller.h"
#include "help/helpprotocol.h"
#include "help/helpserver.h"
#include "help/helpwindow.h"
#include "platform/display.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
// A viewer that was started but never got a request (its caller gave up
// waiting) ends on its own instead of lingering unseen.
constexpr int kUnusedLifetimeMs = 60'000;

} // namespace

int main(int argc, char** argv)
{
    using namespace zelmohelp;

    if (!vcl::ChooseDisplay("zelmo-help", argc, argv)) return 1;
    QApplication app(argc, argv);
    vcl::DisplayStarted();
    vcl::EndAtOnceWhenDisplayLost();
    vcl::GiveBackGtkBridgeSetting();
    QApplication::setApplicationName(QStringLiteral("zelmo-help"));
    QApplication::setApplicationVersion(QStringLiteral(ZELMO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zeigt die Hilfe zu Zelmo an."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption serverOption(
        QStringLiteral("server"), QStringLiteral("Name, unter dem die Hilfe Anfragen annimmt."),
        QStringLiteral("name"));
    const QCommandLineOption topicOption(
        QStringLiteral("thema"), QStringLiteral("Zeigt dieses Thema statt des Inhalts."),
        QStringLiteral("thema"));
    parser.addOption(serverOption);
    parser.addOption(topicOption);
    parser.addPositionalArgument(QStringLiteral("datei"),
                                 QStringLiteral("Hilfedatei, die gleich angezeigt wird."),
                                 QStringLiteral("[datei]"));
    parser.process(app);

    std::vector<Request> requests;
    if (!parser.positionalArguments().isEmpty()) {
        const QString file = fileNamedOnCommandLine(parser.positionalArguments().first(), argc, argv);
        requests.push_back({file, kContents, {}});
        if (parser.isSet(topicOption))
            requests.push_back({file, kCommand,
                                QStringLiteral("JumpID(\"\",\"%1\")").arg(parser.value(topicOption))});
    }

    const QString name = parser.isSet(serverOption) ? parser.value(serverOption) : serverName();
    HelpController controller;
    HelpWindow window;
    HelpServer server(controller, window);
    // Without a private folder there is no safe place to listen: a viewer
    // started by hand then just shows its file.
    if (name.isEmpty() && requests.empty()) {
        std::fprintf(stderr, "zelmo-help: Es gibt keinen privaten Ordner für die Hilfe.\n");
        return 1;
    }
    if (!name.isEmpty() && !server.listen(name)) {
        // One viewer per user: hand our requests to the one that runs.
        for (Request request : requests) {
            request.command |= kByHand;
            switch (sendRequest(name, request, QDeadlineTimer(3000))) {
            case Delivery::Accepted:
                break;
            case Delivery::Refused:
                std::fprintf(stderr, "zelmo-help: %s ist keine lesbare Hilfedatei.\n",
                             fileNameBytes(request.file).constData());
                return 1;
            case Delivery::NoViewer:
                std::fprintf(stderr, "zelmo-help: %s kann nicht geöffnet werden.\n",
                             qPrintable(name));
                return 1;
            case Delivery::TimedOut:
                std::fprintf(stderr, "zelmo-help: Die laufende Hilfe antwortet nicht.\n");
                return 1;
            case Delivery::AnotherUser:
                std::fprintf(stderr, "zelmo-help: Unter %s hört die Hilfe eines anderen Benutzers.\n",
                             qPrintable(name));
                return 1;
            }
        }
        return 0;
    }
    QObject::connect(&server, &HelpServer::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    if (!requests.empty())
        server.keepForWindow();
    for (const Request& request : requests) {
        const HelpOutcome outcome = server.handle(request);
        if (!outcome.accepted) {
            const QString reason = describe(outcome.error);
            std::fprintf(stderr, "zelmo-help: %s ist keine lesbare Hilfedatei.%s%s\n",
                         fileNameBytes(request.file).constData(), reason.isEmpty() ? "" : " ", qPrintable(reason));
            return 1;
        }
    }
    QTimer::singleShot(kUnusedLifetimeMs, &app, [&window] {
        if (!window.isVisible())
            QCoreApplication::quit();
    });
    return app.exec();
}
