// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The little protocol between the program (rtl::WinHelpA) and the help
// viewer zelmo-help: the requests and answers as they travel. Header-only, so
// both sides share one definition. It lives with the platform, below the
// windows, because the program's side of help requests does; the viewer
// (help/) builds on it. platform/helptransport.h carries the requests.
//
// One request per connection, four lines of text, each ending in "\n":
//
//     zelmo-help/1
//     <absolute path of the help file, its bytes percent-encoded>
//     <command number in decimal: 1 context, 2 quit, 3 contents, 258 command>
//     <data, its UTF-8 percent-encoded: the context number in decimal, the
//      command text such as JumpID("","vorb_add"), or empty>
//
// The viewer answers with one line, "ok\n" or "fail\n", and closes the
// connection. Percent-encoding keeps line breaks in paths out of the framing.
// The path travels as the bytes the system names the file with: UTF-8 where
// the name is UTF-8, and any other byte as it is (see fileNameBytes).
//
// One viewer serves all programs of a user. Both ends check that the other
// runs as the same user, and the viewer counts the processes that asked for
// help: a quit (2) says that the sending program no longer needs it, and
// the viewer ends when the last of them has said so or is gone.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringView>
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

// A file name as bytes and back, without loss. A POSIX system names files
// with any bytes, which need not be UTF-8, while Qt's file functions turn
// each byte that is no part of UTF-8 into U+FFFD and so lose the file. Such
// a byte is kept in the QString as the lone surrogate U+DC80 to U+DCFF, and
// becomes the byte again on the way back; a name in UTF-8 is the same as
// QFile::encodeName makes it.
inline QString fileNameFromBytes(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = b[i];
        // The length of a well-formed sequence from here, 0 for none.
        qsizetype len = 0;
        if (c < 0x80) len = 1;
        else if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c >= 0xE0 && c <= 0xEF) len = 3;
        else if (c >= 0xF0 && c <= 0xF4) len = 4;
        if (len > 1) {
            if (i + len > n) len = 0;
            for (qsizetype k = 1; len && k < len; ++k)
                if ((b[i + k] & 0xC0) != 0x80) len = 0;
            // No overlong forms, no surrogates, nothing past U+10FFFF.
            if (len == 3 && ((c == 0xE0 && b[i + 1] < 0xA0) || (c == 0xED && b[i + 1] >= 0xA0))) len = 0;
            if (len == 4 && ((c == 0xF0 && b[i + 1] < 0x90) || (c == 0xF4 && b[i + 1] >= 0x90))) len = 0;
        }
        if (len == 0) {
            out += QChar(char16_t(0xDC00 + c));
            ++i;
        } else {
            out += QString::fromUtf8(bytes.constData() + i, len);
            i += len;
        }
    }
    return out;
}

inline QByteArray fileNameBytes(const QString& name)
{
    QByteArray out;
    out.reserve(name.size());
    qsizetype from = 0; // start of the stretch not yet converted
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < name.size() && QChar::isLowSurrogate(name[i + 1].unicode())) {
            ++i; // a pair stands for one character
            continue;
        }
        if (u < 0xDC80 || u > 0xDCFF) continue;
        out += QStringView(name).sliced(from, i - from).toUtf8();
        out += char(u - 0xDC00);
        from = i + 1;
    }
    out += QStringView(name).sliced(from).toUtf8();
    return out;
}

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
    out += fileNameBytes(request.file).toPercentEncoding();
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
    request.file = fileNameFromBytes(QByteArray::fromPercentEncoding(lines[1]));
    request.command = command;
    request.data = QString::fromUtf8(QByteArray::fromPercentEncoding(lines[3]));
    return request;
}

} // namespace zelmohelp
