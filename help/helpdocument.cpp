// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/helpdocument.h"

#include "help/helpnotation.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace zelmohelp {

namespace {

// Far above any help file we ship; guards against being pointed at a huge file.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

QString attribute(const QString& attributes, const QString& name)
{
    static const QRegularExpression re(
        QStringLiteral(R"re(([A-Za-z][\w-]*)\s*=\s*"([^"]*)")re"));
    for (auto it = re.globalMatch(attributes); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1).compare(name, Qt::CaseInsensitive) == 0)
            return m.captured(2);
    }
    return {};
}

// Headings hold plain text with at most a few tags and entities.
QString plainText(QString html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    html.remove(tag);
    html.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    html.replace(QLatin1String("&lt;"), QLatin1String("<"));
    html.replace(QLatin1String("&gt;"), QLatin1String(">"));
    html.replace(QLatin1String("&quot;"), QLatin1String("\""));
    html.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return html.simplified();
}

} // namespace

bool HelpDocument::load(const QString& path)
{
    *this = HelpDocument();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return false;
    const QByteArray bytes = file.readAll();
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    if (decode.hasError())
        return false;
    return parse(text);
}

bool HelpDocument::parse(const QString& text)
{
    *this = HelpDocument();
    constexpr auto opts = QRegularExpression::CaseInsensitiveOption
                          | QRegularExpression::DotMatchesEverythingOption;

    static const QRegularExpression titleRe(QStringLiteral("<title>(.*?)</title>"), opts);
    if (const auto m = titleRe.match(text); m.hasMatch())
        title_ = plainText(m.captured(1));

    static const QRegularExpression styleRe(QStringLiteral("<style[^>]*>(.*?)</style>"), opts);
    if (const auto m = styleRe.match(text); m.hasMatch())
        style_ = m.captured(1);

    QString contents;
    static const QRegularExpression metaRe(QStringLiteral("<meta\\b([^>]*)>"), opts);
    for (auto it = metaRe.globalMatch(text); it.hasNext();) {
        const QString attrs = it.next().captured(1);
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

    static const QRegularExpression sectionRe(
        QStringLiteral("<section\\b([^>]*)>(.*?)</section\\s*>"), opts);
    static const QRegularExpression h1Re(QStringLiteral("<h1\\b[^>]*>(.*?)</h1>"), opts);
    for (auto it = sectionRe.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString id = attribute(m.captured(1), QStringLiteral("id"));
        if (id.isEmpty() || pages_.contains(id))
            continue;
        Page page;
        page.body = m.captured(2);
        if (const auto h = h1Re.match(page.body); h.hasMatch())
            page.title = plainText(h.captured(1));
        pages_.insert(id, page);
        order_.append(id);
    }

    if (contents.isEmpty() || !pages_.contains(contents)) {
        *this = HelpDocument();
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
           + QStringLiteral("</style></head><body>") + renderFormulas(it->body)
           + QStringLiteral("</body></html>");
}

} // namespace zelmohelp
