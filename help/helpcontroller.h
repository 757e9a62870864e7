// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the viewer does with one request, apart from any window or socket:
// it loads the help file named in the request and decides which page to show.
#pragma once

#include "help/helpdocument.h"
#include "help/helpprotocol.h"

#include <QString>

#include <optional>

namespace zelmohelp {

// Shown above the contents when a topic or context number is not in the file.
inline constexpr char kTopicNotFound[] =
    "Das gesuchte Hilfethema wurde nicht gefunden. Such dir hier im Inhalt ein Thema aus.";

struct HelpOutcome {
    bool accepted = false; // the answer the program gets
    bool quit = false;     // the viewer ends
    QString page;          // the page to show; empty leaves the window alone
    QString note;          // a short note above the page, usually empty
    LoadError error = LoadError::None; // why the file named was not shown
};

// The topic of a JumpID("file","topic") command; nothing for any other text.
struct JumpCommand {
    QString file;
    QString topic;
};
std::optional<JumpCommand> parseJumpCommand(const QString& text);

class HelpController {
public:
    HelpOutcome handle(const Request& request);

    // The file the last accepted request loaded.
    const HelpDocument& document() const { return document_; }

private:
    HelpOutcome decide(const Request& request);
    bool loadFile(const QString& path);
    HelpOutcome show(const std::optional<QString>& page) const;

    HelpDocument document_;
    LoadError error_ = LoadError::None;
};

} // namespace zelmohelp
