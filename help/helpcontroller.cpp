// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/helpcontroller.h"

#include "help/helptransport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace zelmohelp {

// Here rather than beside the parser: reading goes through the system's
// room under platform/, which the parser's fuzzer leaves out.
bool HelpDocument::load(const QString& path)
{
    *this = HelpDocument();
    QByteArray bytes;
    switch (readRegularFile(path, kMaxFileSize, bytes)) {
    case ReadError::None:
        break;
    case ReadError::CannotOpen:
        error_ = LoadError::CannotOpen;
        return false;
    case ReadError::NotAFile:
        error_ = LoadError::NotAFile;
        return false;
    case ReadError::TooLarge:
        error_ = LoadError::TooLarge;
        return false;
    }
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    if (decode.hasError()) {
        error_ = LoadError::NotUtf8;
        return false;
    }
    return parse(text);
}

std::optional<JumpCommand> parseJumpCommand(const QString& text)
{
    // Help macros ignore letter case; quotes delimit both arguments.
    static const QRegularExpression re(
        QStringLiteral(R"re(^\s*JumpID\s*\(\s*"([^"]*)"\s*,\s*"([^"]*)"\s*\)\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return JumpCommand{m.captured(1), m.captured(2)};
}

bool HelpController::loadFile(const QString& path)
{
    // Read afresh for every request: the file is small, and a request may
    // name another file than the last one.
    HelpDocument document;
    if (!document.load(path)) {
        qCInfo(lcHelp) << path << "refused:" << describe(document.error());
        error_ = document.error();
        return false;
    }
    document_ = std::move(document);
    return true;
}

HelpOutcome HelpController::show(const std::optional<QString>& page) const
{
    HelpOutcome outcome;
    outcome.accepted = true;
    if (page) {
        outcome.page = *page;
    } else {
        outcome.page = document_.contentsPage();
        outcome.note = QString::fromUtf8(kTopicNotFound);
    }
    return outcome;
}

HelpOutcome HelpController::handle(const Request& request)
{
    error_ = LoadError::None;
    HelpOutcome outcome = decide(request);
    outcome.error = error_;
    return outcome;
}

HelpOutcome HelpController::decide(const Request& request)
{
    switch (request.command) {
    case kQuit: {
        HelpOutcome outcome;
        outcome.accepted = true;
        outcome.quit = true;
        return outcome;
    }
    case kContents:
        if (!loadFile(request.file))
            return {};
        return show(document_.contentsPage());
    case kContext: {
        bool ok = false;
        const int number = request.data.trimmed().toInt(&ok);
        if (!ok || !loadFile(request.file))
            return {};
        return show(document_.pageForContext(number));
    }
    case kCommand: {
        const auto jump = parseJumpCommand(request.data);
        if (!jump)
            return {};
        // The empty file name means the file already open, which is the one
        // the request names. We serve a single file, so any other name fails.
        if (!jump->file.isEmpty()
            && jump->file.compare(QFileInfo(request.file).fileName(), Qt::CaseInsensitive) != 0)
            return {};
        if (!loadFile(request.file))
            return {};
        return show(document_.pageForTopic(jump->topic));
    }
    default:
        return {};
    }
}

} // namespace zelmohelp
