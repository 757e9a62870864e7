// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/helpdocument.h"

#include "help/helpnotation.h"
#include "help/helppicture.h"

#include <QStringView>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHelp, "zelmo.help", QtWarningMsg)

namespace zelmohelp {

// The file is read with a few hand-made scans instead of regular
// expressions: each scan goes once from left to right, so that a file of
// any content costs time in proportion to its length. (A lazy ".*?" tried
// again from every one of thousands of unclosed tags does not.)

namespace {

bool isWordChar(QChar c)
{
    return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
           || c == QLatin1Char('\r') || c == QLatin1Char('\f') || c == QLatin1Char('\v');
}

// An element <name ...>content</name>.
struct Element {
    qsizetype end = 0; // just past it
    QString attributes;
    QString content;
};

enum class Opening {
    Exact,     // "<title>": nothing between the name and ">"
    Attributes // "<style ...>": anything up to the next ">"
};

// The first element of that name from `from` on, its name compared without
// regard to letter case. `wholeName` asks that the name not run on into a
// longer one ("<h1>" but not "<h1x>"); the closing tag may have blanks
// before its ">" where `blanksInClose` says so.
std::optional<Element> findElement(const QString& text, QLatin1StringView name, qsizetype from,
                                   Opening opening, bool wholeName, bool blanksInClose = false)
{
    const QString open = QLatin1Char('<') + QString(name);
    const QString close = QStringLiteral("</") + QString(name);
    for (;;) {
        const qsizetype start = text.indexOf(open, from, Qt::CaseInsensitive);
        if (start < 0)
            return std::nullopt;
        const qsizetype after = start + open.size();
        if (wholeName && after < text.size() && isWordChar(text[after])) {
            from = start + 1;
            continue;
        }
        qsizetype gt = after;
        if (opening == Opening::Exact) {
            if (after >= text.size() || text[after] != QLatin1Char('>')) {
                from = start + 1;
                continue;
            }
        } else {
            gt = text.indexOf(QLatin1Char('>'), after);
            // No ">" after this start means none after any later one.
            if (gt < 0)
                return std::nullopt;
        }
        // The first closing tag after the opening one ends the element; where
        // there is none, no later opening one has any either.
        qsizetype search = gt + 1;
        for (;;) {
            const qsizetype end = text.indexOf(close, search, Qt::CaseInsensitive);
            if (end < 0)
                return std::nullopt;
            qsizetype k = end + close.size();
            if (blanksInClose) {
                while (k < text.size() && isBlank(text[k]))
                    ++k;
            }
            if (k < text.size() && text[k] == QLatin1Char('>')) {
                return Element{k + 1, text.mid(after, gt - after), text.mid(gt + 1, end - gt - 1)};
            }
            search = end + 1;
        }
    }
}

// The value of attribute `name="..."` in the text of an opening tag.
QString attribute(const QString& attributes, const QString& name)
{
    const qsizetype n = attributes.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = attributes[i];
        if (!(c.unicode() < 128 && c.isLetter())) {
            ++i;
            continue;
        }
        const qsizetype nameStart = i;
        while (i < n && (isWordChar(attributes[i]) || attributes[i] == QLatin1Char('-')))
            ++i;
        // A match from anywhere inside this name would end where this one
        // does, so the next try starts behind it.
        const qsizetype nameEnd = i;
        qsizetype k = i;
        while (k < n && isBlank(attributes[k]))
            ++k;
        if (k >= n || attributes[k] != QLatin1Char('='))
            continue;
        ++k;
        while (k < n && isBlank(attributes[k]))
            ++k;
        if (k >= n || attributes[k] != QLatin1Char('"'))
            continue;
        const qsizetype closing = attributes.indexOf(QLatin1Char('"'), k + 1);
        // Without a closing quote no later value has one either.
        if (closing < 0)
            return {};
        if (QStringView(attributes).mid(nameStart, nameEnd - nameStart).compare(name, Qt::CaseInsensitive) == 0)
            return attributes.mid(k + 1, closing - k - 1);
        i = closing + 1;
    }
    return {};
}

// Headings hold plain text with at most a few tags and entities.
QString plainText(const QString& html)
{
    QString text;
    qsizetype i = 0;
    while (i < html.size()) {
        const qsizetype lt = html.indexOf(QLatin1Char('<'), i);
        const qsizetype gt = lt < 0 ? -1 : html.indexOf(QLatin1Char('>'), lt);
        if (gt < 0) {
            text += QStringView(html).mid(i);
            break;
        }
        text += QStringView(html).mid(i, lt - i);
        i = gt + 1;
    }
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text.simplified();
}

// How deep the page's tables stand in one another at most, counted by their
// tags as Qt's parser reads them ("< table", "</ TABLE" too); an unclosed
// table counts as open to the end.
int tableDepth(const QString& html)
{
    int depth = 0;
    int deepest = 0;
    qsizetype i = 0;
    for (;;) {
        i = html.indexOf(QLatin1String("table"), i, Qt::CaseInsensitive);
        if (i < 0)
            return deepest;
        const qsizetype after = i + 5;
        if (after >= html.size() || !isWordChar(html[after])) {
            qsizetype k = i - 1;
            while (k >= 0 && isBlank(html[k]))
                --k;
            bool closing = false;
            if (k >= 0 && html[k] == QLatin1Char('/')) {
                closing = true;
                --k;
                while (k >= 0 && isBlank(html[k]))
                    --k;
            }
            if (k >= 0 && html[k] == QLatin1Char('<')) {
                if (closing)
                    depth = std::max(0, depth - 1);
                else
                    deepest = std::max(deepest, ++depth);
            }
        }
        i = after;
    }
}

// How deep the page's elements stand in one another, at most, following
// Qt's parser where it matters here: elements without content (<br>) open
// nothing, a <p> or <li> right inside one of its kind closes that one, and a
// closing tag closes everything up to its element. Counting stops just past
// `limit`, so that the stack stays small and the scan linear.
int nestingDepth(const QString& html, int limit)
{
    static const QStringList empty = {
        QStringLiteral("br"),   QStringLiteral("img"),   QStringLiteral("hr"),  QStringLiteral("meta"),
        QStringLiteral("link"), QStringLiteral("input"), QStringLiteral("col"), QStringLiteral("area"),
        QStringLiteral("base"), QStringLiteral("param"), QStringLiteral("wbr"), QStringLiteral("source"),
    };
    static const QStringList notSelfNesting = {
        QStringLiteral("p"),  QStringLiteral("li"), QStringLiteral("dt"), QStringLiteral("dd"),
        QStringLiteral("tr"), QStringLiteral("td"), QStringLiteral("th"), QStringLiteral("option"),
    };
    QStringList open;
    int deepest = 0;
    qsizetype i = 0;
    while ((i = html.indexOf(QLatin1Char('<'), i)) >= 0) {
        if (QStringView(html).mid(i).startsWith(QLatin1String("<!--"))) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            if (end < 0)
                break;
            i = end + 3;
            continue;
        }
        qsizetype k = i + 1;
        while (k < html.size() && isBlank(html[k]))
            ++k;
        const bool closing = k < html.size() && html[k] == QLatin1Char('/');
        if (closing) {
            ++k;
            while (k < html.size() && isBlank(html[k]))
                ++k;
        }
        const qsizetype nameStart = k;
        while (k < html.size() && (isWordChar(html[k]) || html[k] == QLatin1Char('-')))
            ++k;
        i = k;
        if (k == nameStart)
            continue;
        const QString name = html.mid(nameStart, k - nameStart).toLower();
        if (closing) {
            const qsizetype at = open.lastIndexOf(name);
            if (at >= 0)
                open.resize(at);
            continue;
        }
        if (empty.contains(name))
            continue;
        if (!open.isEmpty() && open.last() == name && notSelfNesting.contains(name))
            continue;
        open.append(name);
        deepest = std::max(deepest, int(open.size()));
        if (deepest > limit)
            break;
    }
    return deepest;
}

int fractionsIn(const QString& html)
{
    int count = 0;
    for (const FormulaSpan& span : formulaSpans(html)) {
        if (const auto tokens = tokenizeFormula(span.formula)) {
            for (const FormulaToken& t : *tokens)
                count += t.kind == FormulaToken::Fraction || t.kind == FormulaToken::Mixed;
        }
    }
    return count;
}

// Why the page cannot be shown, or None.
LoadError checkPage(const QString& body)
{
    if (body.size() > kMaxPageLength)
        return LoadError::PageTooLong;
    if (tableDepth(body) > kMaxTableDepth)
        return LoadError::TablesTooDeep;
    if (nestingDepth(body, kMaxNesting) > kMaxNesting)
        return LoadError::NestedTooDeep;
    if (fractionsIn(body) > kMaxPageFractions)
        return LoadError::TooManyFractions;
    if (pictureSpans(body).size() > kMaxPagePictures)
        return LoadError::TooManyPictures;
    return LoadError::None;
}

} // namespace

QString describe(LoadError error)
{
    switch (error) {
    case LoadError::None:
        return {};
    case LoadError::CannotOpen:
        return QStringLiteral("Die Datei lässt sich nicht öffnen.");
    case LoadError::NotAFile:
        return QStringLiteral("Das ist keine gewöhnliche Datei.");
    case LoadError::TooLarge:
        return QStringLiteral("Die Datei ist größer als %1 MiB.").arg(kMaxFileSize / (1024 * 1024));
    case LoadError::NotUtf8:
        return QStringLiteral("Die Datei ist kein Text in UTF-8.");
    case LoadError::NotAHelpFile:
        return QStringLiteral("Die Datei hat keine Inhaltsseite.");
    case LoadError::PageTooLong:
        return QStringLiteral("Eine Seite ist länger als %1 KiB.").arg(kMaxPageLength / 1024);
    case LoadError::StyleTooLong:
        return QStringLiteral("Der Stil der Datei ist länger als %1 KiB.").arg(kMaxPageLength / 1024);
    case LoadError::TablesTooDeep:
        return QStringLiteral("Eine Seite hat Tabellen in mehr als %1 Ebenen.").arg(kMaxTableDepth);
    case LoadError::NestedTooDeep:
        return QStringLiteral("Eine Seite hat Elemente in mehr als %1 Ebenen.").arg(kMaxNesting);
    case LoadError::TooManyFractions:
        return QStringLiteral("Eine Seite hat mehr als %1 Brüche.").arg(kMaxPageFractions);
    case LoadError::TooManyPictures:
        return QStringLiteral("Eine Seite hat mehr als %1 Bilder.").arg(kMaxPagePictures);
    }
    return {};
}

bool HelpDocument::parse(const QString& text)
{
    *this = HelpDocument();

    if (const auto title = findElement(text, QLatin1StringView("title"), 0, Opening::Exact, false))
        title_ = plainText(title->content).left(kMaxTitleLength);
    if (const auto style = findElement(text, QLatin1StringView("style"), 0, Opening::Attributes, false))
        style_ = style->content;
    // The style goes with every page the window shows.
    if (style_.size() > kMaxPageLength) {
        qCInfo(lcHelp) << "refused:" << describe(LoadError::StyleTooLong);
        *this = HelpDocument();
        error_ = LoadError::StyleTooLong;
        return false;
    }

    QString contents;
    // <meta ...> has no closing tag.
    for (qsizetype from = 0;;) {
        const qsizetype start = text.indexOf(QLatin1String("<meta"), from, Qt::CaseInsensitive);
        if (start < 0)
            break;
        const qsizetype after = start + 5;
        if (after < text.size() && isWordChar(text[after])) {
            from = start + 1;
            continue;
        }
        const qsizetype gt = text.indexOf(QLatin1Char('>'), after);
        if (gt < 0)
            break;
        from = gt + 1;
        const QString attrs = text.mid(after, gt - after);
        const QString name = attribute(attrs, QStringLiteral("name"));
        const QString content = attribute(attrs, QStringLiteral("content"));
        if (name == QLatin1String("zelmo-contents")) {
            contents = content.trimmed();
        } else if (name == QLatin1String("zelmo-context")) {
            // "1=hilfe_allg;2=ende;...": entries that do not parse are skipped,
            // so one typo costs one context number, not the whole file.
            for (const QString& entry : content.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const qsizetype eq = entry.indexOf(QLatin1Char('='));
                if (eq < 0)
                    continue;
                bool ok = false;
                const int number = entry.left(eq).trimmed().toInt(&ok);
                const QString page = entry.mid(eq + 1).trimmed();
                if (ok && !page.isEmpty())
                    context_.insert(number, page);
            }
        }
    }

    LoadError pageError = LoadError::None;
    for (qsizetype from = 0;;) {
        const auto section =
            findElement(text, QLatin1StringView("section"), from, Opening::Attributes, true, true);
        if (!section)
            break;
        from = section->end;
        const QString id = attribute(section->attributes, QStringLiteral("id"));
        if (id.isEmpty() || pages_.contains(id))
            continue;
        if (const LoadError e = checkPage(section->content); e != LoadError::None) {
            qCInfo(lcHelp) << "page" << id << "refused:" << describe(e);
            pageError = e;
            break;
        }
        Page page;
        page.body = section->content;
        if (const auto h = findElement(page.body, QLatin1StringView("h1"), 0, Opening::Attributes, true))
            page.title = plainText(h->content);
        pages_.insert(id, page);
        order_.append(id);
    }

    if (pageError != LoadError::None || contents.isEmpty() || !pages_.contains(contents)) {
        *this = HelpDocument();
        error_ = pageError != LoadError::None ? pageError : LoadError::NotAHelpFile;
        return false;
    }
    contents_ = contents;
    return true;
}

std::optional<QString> HelpDocument::pageForTopic(const QString& topic) const
{
    if (pages_.contains(topic))
        return topic;
    for (const QString& id : order_) {
        if (id.compare(topic, Qt::CaseInsensitive) == 0)
            return id;
    }
    return std::nullopt;
}

std::optional<QString> HelpDocument::pageForContext(int number) const
{
    const auto it = context_.constFind(number);
    if (it == context_.cend() || !pages_.contains(*it))
        return std::nullopt;
    return *it;
}

QString HelpDocument::pageTitle(const QString& id) const
{
    return pages_.value(id).title;
}

QString HelpDocument::pageHtml(const QString& id) const
{
    const auto it = pages_.constFind(id);
    if (it == pages_.cend())
        return {};
    return QStringLiteral("<html><head><meta charset=\"utf-8\"><style>") + style_
           + QStringLiteral("</style></head><body>") + renderFormulas(renderPictures(it->body))
           + QStringLiteral("</body></html>");
}

} // namespace zelmohelp
