// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A help file in the format described in FORMAT.md: one UTF-8 HTML document
// whose top-level <section id="..."> elements are the pages, with the
// contents page and the context table given in <meta> elements.
#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelmohelp {

class HelpDocument {
public:
    // Reads and parses a file. False when it cannot be read, is not valid
    // UTF-8 or is not a help file (no pages, or no contents page).
    bool load(const QString& path);
    // Parses the text of a help file; false as for load.
    bool parse(const QString& text);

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
};

} // namespace zelmohelp
