// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A help file in the format described in FORMAT.md: one UTF-8 HTML document
// whose top-level <section id="..."> elements are the pages, with the
// contents page and the context table given in <meta> elements.
#pragma once

#include <QHash>
#include <QLoggingCategory>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcHelp)

namespace zelmohelp {

// Far above any help file we ship; guards against being pointed at a huge file.
inline constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;
// What the viewer sets on one page, far above what the shipped file needs,
// so that no page holds the window up while it is laid out: the length of a
// page's text and of the file's style (a line that cannot be broken costs
// Qt time in the square of its length), how deep its elements and its
// tables stand in one another (each level of tables doubles Qt's work) and
// how many fractions and pictures it draws.
inline constexpr qsizetype kMaxPageLength = 32 * 1024;
inline constexpr int kMaxNesting = 48;
inline constexpr int kMaxTableDepth = 4;
inline constexpr int kMaxPageFractions = 300;
inline constexpr int kMaxPagePictures = 20;
// The window title is cut to this many characters.
inline constexpr qsizetype kMaxTitleLength = 200;

// Why a file is not shown.
enum class LoadError {
    None,
    CannotOpen,     // missing, or no right to read it
    NotAFile,       // a folder, a device, a pipe: nothing that holds a file's text
    TooLarge,       // over kMaxFileSize
    NotUtf8,
    NotAHelpFile,   // no pages, or no contents page
    PageTooLong,    // a page over kMaxPageLength
    StyleTooLong,   // the style, part of every page, over kMaxPageLength
    TablesTooDeep,  // a page's tables nested deeper than kMaxTableDepth
    NestedTooDeep,  // a page's elements nested deeper than kMaxNesting
    TooManyFractions, // a page with more than kMaxPageFractions
    TooManyPictures,  // a page with more than kMaxPagePictures
};
// The reason in the words of the viewer's messages, in German.
QString describe(LoadError error);

class HelpDocument {
public:
    // Reads and parses a file. False when it cannot be read, is not valid
    // UTF-8, is not a help file (no pages, or no contents page) or has a
    // page over the viewer's limits; error() then tells which.
    bool load(const QString& path);
    // Parses the text of a help file; false as for load.
    bool parse(const QString& text);
    LoadError error() const { return error_; }

    bool isValid() const { return !contents_.isEmpty(); }
    QString title() const { return title_; }
    // The id of the contents page.
    QString contentsPage() const { return contents_; }
    // Page ids in the order of the file.
    QStringList pages() const { return order_; }
    bool hasPage(const QString& id) const { return pages_.contains(id); }

    // The page a topic name denotes. Topic names are compared without
    // regard to letter case, as help topic ids always were.
    std::optional<QString> pageForTopic(const QString& topic) const;
    // The page the context table gives for a number.
    std::optional<QString> pageForContext(int number) const;
    QMap<int, QString> contextTable() const { return context_; }

    // The heading of a page (its first <h1>), as plain text.
    QString pageTitle(const QString& id) const;
    // A complete HTML document that shows one page with the file's style.
    QString pageHtml(const QString& id) const;

private:
    struct Page {
        QString title;
        QString body;
    };

    QString title_;
    QString style_;
    QString contents_;
    QMap<int, QString> context_;
    QHash<QString, Page> pages_;
    QStringList order_;
    LoadError error_ = LoadError::None;
};

} // namespace zelmohelp
