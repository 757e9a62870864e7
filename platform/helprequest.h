// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The little protocol between the program (rtl::WinHelpA) and the help
// viewer zelmo-help: the requests and answers as they travel. Header-only, so
// both sides share one definition. It lives with the platform, below the
// windows, because the program's side of help requests does; the viewer
// (help/) builds on it. platform/helptransport.h carries the requests.
//
// One request per connection, four lines of UTF-8 text, each ending in "\n":
//
//     zelmo-help/1
//     <absolute path of the help file, percent-encoded>
//     <command number in decimal: 1 context, 2 quit, 3 contents, 258 command>
//     <data, percent-encoded: the context number in decimal, the command
//      text such as JumpID("","vorb_add"), or empty>
//
// The viewer answers with one line, "ok\n" or "fail\n", and closes the
// connection. Percent-encoding keeps line breaks in paths out of the framing.
//
// One viewer serves all programs of a user. Both ends check that the other
// runs as the same user, and the viewer counts the processes that asked for
// help: a quit (2) says that the sending program no longer needs it, and
// the viewer ends when the last of them has said so or is gone.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QUrl>

#include <optional>

namespace zelmohelp {

// Command numbers as the program passes them on.
inline constexpr unsigned kContext = 1;
inline constexpr unsigned kQuit = 2;
inline constexpr unsigned kContents = 3;
inline constexpr unsigned kCommand = 258;
// Added to the command by a viewer started by hand that hands its requests
// to the one that runs: that one then keeps running for its window, as a
// viewer started by hand does, when the programs are done with it. The
// running viewer takes it only from a process of its own program.
inline constexpr unsigned kByHand = 0x10000;

inline constexpr char kMagic[] = "zelmo-help/1";
inline constexpr char kAnswerOk[] = "ok\n";
inline constexpr char kAnswerFail[] = "fail\n";
inline constexpr int kRequestLines = 4;
// A real request is a path and a short command; anything larger is junk.
inline constexpr qsizetype kMaxRequestSize = 16 * 1024;

struct Request {
    QString file;
    unsigned command = 0;
    QString data;

    friend bool operator==(const Request&, const Request&) = default;
};

inline QByteArray encodeRequest(const Request& request)
{
    QByteArray out(kMagic);
    out += '\n';
    out += QUrl::toPercentEncoding(request.file);
    out += '\n';
    out += QByteArray::number(request.command);
    out += '\n';
    out += QUrl::toPercentEncoding(request.data);
    out += '\n';
    return out;
}

// True once all lines of a request have arrived.
inline bool requestComplete(const QByteArray& bytes)
{
    return bytes.count('\n') >= kRequestLines;
}

// The request in bytes, or nothing when it is incomplete or malformed.
inline std::optional<Request> decodeRequest(const QByteArray& bytes)
{
    if (bytes.size() > kMaxRequestSize || !bytes.endsWith('\n'))
        return std::nullopt;
    const QByteArrayList lines = bytes.chopped(1).split('\n');
    if (lines.size() != kRequestLines || lines[0] != kMagic)
        return std::nullopt;

    bool ok = false;
    const unsigned command = lines[2].toUInt(&ok);
    if (!ok)
        return std::nullopt;
    Request request;
    request.file = QString::fromUtf8(QByteArray::fromPercentEncoding(lines[1]));
    request.command = command;
    request.data = QString::fromUtf8(QByteArray::fromPercentEncoding(lines[3]));
    return request;
}

} // namespace zelmohelp
