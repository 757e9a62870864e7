// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/helppicture.h"

#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelmohelp {

namespace {

// What one picture shows at most: enough for any picture a page of the help
// needs, few enough that a hostile file cannot make one costly.
constexpr int kMaxRows = 4;
constexpr int kMaxBarsPerRow = 4;
// Limits the denominator, the parts of a single bar. With four bars to a row and four rows, a
// picture comes to at most 4 * 4 * 24 = 384 parts.
constexpr qint64 kMaxParts = 24;
constexpr int kMaxLineUnits = 20;
constexpr int kMaxLineSteps = 12;
// Tighter than the two limits above together, which would allow 20 * 12 = 240 ticks: a line of 20
// units takes at most 6 steps per unit, one of 10 units all 12.
constexpr int kMaxLineTicks = 120;
constexpr int kMaxLineBound = 999;
constexpr int kMaxPoints = 4;
// No written number exceeds 999, so the products formed from them (999 * 999 + 999 for a mixed
// number, then times the steps) stay far inside qint64.
constexpr qsizetype kMaxDigits = 3;

const QString kMinus = QStringLiteral("−");

// Descriptions may use the keyboard hyphen or the typographic minus (U+2212); readValue writes
// both back as kMinus.
bool isMinusSign(QChar c)
{
    return c == QLatin1Char('-') || c == QChar(0x2212);
}

// Reads unsigned ASCII digits only. Empty text, a sign, other scripts' digits or a fourth digit
// give nothing; leading zeros count towards the length, so "007" is 7 and "0007" is refused.
std::optional<qint64> digits(QStringView text)
{
    if (text.isEmpty() || text.size() > kMaxDigits)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// "n/d" with a denominator above zero.
std::optional<std::pair<qint64, qint64>> fractionWord(QStringView word)
{
    // Splits at the first slash and leaves the rest to digits(): "1/2/3" fails because "2/3" is no
    // number, "/4" because its numerator is empty.
    const qsizetype slash = word.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    const auto n = digits(word.left(slash));
    const auto d = digits(word.mid(slash + 1));
    // barsOf and stepOf divide by the denominator without a check of their own, so zero has to be
    // stopped here.
    if (!n || !d || *d == 0)
        return std::nullopt;
    return std::pair(*n, *d);
}

// A value from words[i] on: "3", "3/4", "2 1/3", each with a minus in front
// where `signed_` allows it. Advances i past it.
std::optional<PictureValue> readValue(const QStringList& words, qsizetype& i, bool signed_)
{
    if (i >= words.size())
        return std::nullopt;
    QStringView word = words[i];
    PictureValue value;
    // The sign belongs to the first word and covers the whole value. A lone minus leaves an empty
    // word, which is refused below as neither fraction nor number.
    if (!word.isEmpty() && isMinusSign(word.front())) {
        if (!signed_)
            return std::nullopt;
        value.negative = true;
        word = word.mid(1);
    }
    if (const auto fraction = fractionWord(word)) {
        value.numerator = fraction->first;
        value.denominator = fraction->second;
        value.written = word.toString();
        ++i;
    } else if (const auto whole = digits(word)) {
        ++i;
        value.written = word.toString();
        value.numerator = *whole;
        // "2 1/3": a whole number and a fraction after it.
        if (i < words.size()) {
            // The next word is taken only if it is an unsigned fraction; otherwise i stays on it
            // for the caller. "2 1/3" becomes 2 * 3 + 1 = 7 over 3. So two values in a row, such
            // as the ends of a jump, merge into one when a whole number is followed by a fraction.
            if (const auto part = fractionWord(words[i])) {
                value.numerator = *whole * part->second + part->first;
                value.denominator = part->second;
                value.written += QLatin1Char(' ') + words[i];
                ++i;
            }
        }
    } else {
        return std::nullopt;
    }
    if (value.negative) {
        // The numerator is never negative, the sign lives in the flag alone. "-0" is turned into
        // plain "0", so that zero has one form and is not shown with a minus.
        if (value.numerator == 0)
            value.negative = false;
        else
            value.written.prepend(kMinus);
    }
    return value;
}

// Values and separators alternate, and success is possible only right after a value, so a trailing
// "=" or ";" fails. "1/2 = 3/6 ; 1/3" gives three rows with equal = false, true, false; both lists
// always grow together.
std::optional<Picture> parseRows(Picture picture, const QStringList& words, qsizetype i)
{
    bool equal = false;
    for (;;) {
        const auto row = readValue(words, i, false);
        // Tested before the row is appended, so a fifth row is refused rather than dropped. The
        // next test bounds the amount: with quarters, 16/4 still fits four bars and 17/4 does not.
        if (!row || row->denominator > kMaxParts || picture.rows.size() == kMaxRows)
            return std::nullopt;
        // Enough bars for every coloured part, at least one.
        if (row->numerator > kMaxBarsPerRow * row->denominator)
            return std::nullopt;
        picture.rows.append(*row);
        picture.equal.append(equal);
        if (i == words.size())
            return picture;
        if (words[i] == QLatin1String("="))
            equal = true;
        else if (words[i] == QLatin1String(";"))
            equal = false;
        else
            return std::nullopt;
        ++i;
    }
}

// An end of the number line: a whole number from -999 to 999. The limit is compared with the
// numerator alone because that holds the magnitude without its sign.
std::optional<int> boundWord(const QStringList& words, qsizetype& i)
{
    const auto value = readValue(words, i, true);
    if (!value || value->denominator != 1 || value->numerator > kMaxLineBound)
        return std::nullopt;
    return int(value->negative ? -value->numerator : value->numerator);
}

std::optional<Picture> parseLine(Picture picture, const QStringList& words, qsizetype i)
{
    const auto from = boundWord(words, i);
    const auto to = from ? boundWord(words, i) : std::nullopt;
    // The right end must lie strictly beyond the left one, so a line has at least one unit.
    if (!to || *to <= *from || *to - *from > kMaxLineUnits)
        return std::nullopt;
    picture.from = *from;
    picture.to = *to;
    QList<PictureValue> values; // checked once the steps are known
    // The keywords may come in any order. A repeated "teile" replaces the earlier one, "punkt"
    // adds up to four points, and a second "sprung" makes the description unreadable.
    while (i < words.size()) {
        const QString keyword = words[i++];
        if (keyword == QLatin1String("teile")) {
            const auto steps = i < words.size() ? digits(words[i++]) : std::nullopt;
            if (!steps || *steps < 1 || *steps > kMaxLineSteps)
                return std::nullopt;
            picture.steps = int(*steps);
        } else if (keyword == QLatin1String("punkt")) {
            const auto point = readValue(words, i, true);
            if (!point || picture.points.size() == kMaxPoints)
                return std::nullopt;
            picture.points.append(*point);
        } else if (keyword == QLatin1String("sprung")) {
            const auto start = readValue(words, i, true);
            const auto end = start ? readValue(words, i, true) : std::nullopt;
            if (!end || picture.jump)
                return std::nullopt;
            picture.jump = std::pair(*start, *end);
        } else {
            return std::nullopt;
        }
    }
    // Can only be tested after the loop, since "teile" may stand last; without it, steps is still
    // 1.
    if ((picture.to - picture.from) * picture.steps > kMaxLineTicks)
        return std::nullopt;
    // Points and jump ends wait for the final steps too: "punkt 1/2 teile 2" is valid although 1/2
    // lies on no tick of an undivided line. One value off the ticks rejects the whole picture.
    QList<PictureValue> marked = picture.points;
    if (picture.jump)
        marked << picture.jump->first << picture.jump->second;
    for (const PictureValue& value : marked) {
        if (!stepOf(picture, value))
            return std::nullopt;
    }
    return picture;
}

} // namespace

// Works in whole numbers, so no rounding can move a value onto a tick. On a line from -1 to 2 in
// thirds, 4/3 gives 4 * 3 / 3 = 4, less -1 * 3, which is tick 7 of 0 to 9; -1/3 gives -1 + 3 = 2.
// Both ends of the line count as ticks.
std::optional<qint64> stepOf(const Picture& line, const PictureValue& value)
{
    const qint64 scaled = value.numerator * line.steps;
    if (scaled % value.denominator != 0)
        return std::nullopt;
    const qint64 steps = (value.negative ? -scaled : scaled) / value.denominator - qint64(line.from) * line.steps;
    if (steps < 0 || steps > qint64(line.to - line.from) * line.steps)
        return std::nullopt;
    return steps;
}

std::optional<Picture> parsePicture(const QString& description)
{
    // Measured on the raw text, before the copy below is made and widened by the blanks around
    // each ";".
    if (description.size() > kMaxPictureLength)
        return std::nullopt;
    // ";" ends a row also where it follows a number directly: "1/2 = 3/6; 1/3".
    QString spaced = description;
    spaced.replace(QLatin1Char(';'), QLatin1String(" ; "));
    // Tabs and line breaks count as blanks too. The keywords are compared exactly, so capital
    // letters are not recognised.
    const QStringList words = spaced.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    Picture picture;
    if (words[0] == QLatin1String("balken")) {
        picture.kind = Picture::Bars;
        return parseRows(picture, words, 1);
    }
    if (words[0] == QLatin1String("kreis")) {
        picture.kind = Picture::Circles;
        return parseRows(picture, words, 1);
    }
    if (words[0] == QLatin1String("zahlengerade")) {
        picture.kind = Picture::NumberLine;
        return parseLine(picture, words, 1);
    }
    return std::nullopt;
}

// ------------------------------------------------------------------ text

namespace {

// German needs separate wording for one bar and for several. 5/4 takes (5 + 3) / 4 = 2 bars and
// reads "2 Streifen zu je 4 Teilen, 5 Teile gefärbt (5/4)"; 0/4 still counts as one.
QString rowText(const Picture& picture, const PictureValue& row)
{
    const bool bars = picture.kind == Picture::Bars;
    const qint64 count = barsOf(row);
    QString text;
    if (count == 1) {
        text = (bars ? QStringLiteral("ein Streifen, %1 von %2 Teilen gefärbt")
                     : QStringLiteral("ein Kreis, %1 von %2 Teilen gefärbt"))
                   .arg(row.numerator)
                   .arg(row.denominator);
    } else {
        // The parts per bar come before the coloured ones here, the reverse of the singular
        // sentence, so the order of the arguments differs as well.
        text = (bars ? QStringLiteral("%1 Streifen zu je %2 Teilen, %3 Teile gefärbt")
                     : QStringLiteral("%1 Kreise zu je %2 Teilen, %3 Teile gefärbt"))
                   .arg(count)
                   .arg(row.denominator)
                   .arg(row.numerator);
    }
    return text + QStringLiteral(" (%1)").arg(row.written);
}

} // namespace

QString pictureText(const Picture& picture)
{
    QString text;
    if (picture.kind == Picture::NumberLine) {
        text = QStringLiteral("Zahlengerade von %1 bis %2")
                   .arg(picture.from < 0 ? kMinus + QString::number(-picture.from) : QString::number(picture.from),
                        QString::number(picture.to));
        if (picture.steps > 1)
            text += QStringLiteral(", jede Einheit in %1 Teile geteilt").arg(picture.steps);
        for (const PictureValue& point : picture.points)
            text += QStringLiteral(", Punkt bei %1").arg(point.written);
        if (picture.jump)
            text += QStringLiteral(", Pfeil von %1 nach %2").arg(picture.jump->first.written, picture.jump->second.written);
        return text;
    }
    // equal[k] describes the link to the row before, so it is not looked at for the first row.
    for (qsizetype k = 0; k < picture.rows.size(); ++k) {
        if (k > 0)
            text += picture.equal[k] ? QStringLiteral("; gleich viel wie ") : QStringLiteral("; darunter ");
        text += rowText(picture, picture.rows[k]);
    }
    // rowText starts in lower case because it also follows "gleich viel wie"; only the start of
    // the sentence is raised. This needs non-empty text, hence at least one row, which parseRows
    // ensures.
    text[0] = text[0].toUpper();
    return text;
}

// ------------------------------------------------------------- in a page

namespace {

QString resolved(QString text)
{
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // Must come last: "&amp;lt;" stands for the text "&lt;", and resolving the ampersand earlier
    // would turn it into "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

// The spans come in page order and never overlap, as each search resumes behind the last element
// found; replacePictures depends on both. Positions refer to html as passed in, while description
// and label have their entities resolved.
QList<PictureSpan> pictureSpans(const QString& html)
{
    // One pass from left to right, as for formulas: the attributes stand in
    // this order, and a picture ends at the first "</span>" after its start.
    static const QString open = QStringLiteral("<span class=\"bild\" data-bild=\"");
    // Begins with the quote that closes data-bild, so it is matched from that quote on and not
    // from the character after it.
    static const QString middle = QStringLiteral("\" role=\"img\" aria-label=\"");
    static const QString close = QStringLiteral("</span>");
    QList<PictureSpan> spans;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = html.indexOf(open, from);
        if (start < 0)
            break;
        const qsizetype description = start + open.size();
        const qsizetype quote = html.indexOf(QLatin1Char('"'), description);
        // With no quote left in the text, no later element can be complete either, so the search
        // ends. A mere mismatch, as below, only skips this start.
        if (quote < 0)
            break;
        if (!QStringView(html).mid(quote).startsWith(middle)) {
            from = start + 1;
            continue;
        }
        const qsizetype labelStart = quote + middle.size();
        const qsizetype labelEnd = html.indexOf(QLatin1Char('"'), labelStart);
        if (labelEnd < 0)
            break;
        if (labelEnd + 1 >= html.size() || html[labelEnd + 1] != QLatin1Char('>')) {
            from = start + 1;
            continue;
        }
        const qsizetype content = labelEnd + 2;
        const qsizetype end = html.indexOf(close, content);
        if (end < 0)
            break;
        // Includes the closing tag, so that a replacement leaves no stray "</span>" behind.
        const qsizetype length = end + close.size() - start;
        spans.append({start, length, resolved(html.mid(description, quote - description)),
                      resolved(html.mid(labelStart, labelEnd - labelStart)), html.mid(content, end - content)});
        from = start + length;
    }
    return spans;
}

namespace {

// The page with each picture's markup replaced by what `replace` makes of it.
template <typename Replace>
QString replacePictures(const QString& html, Replace replace)
{
    // done marks how far html has been copied. Text between pictures passes through unchanged, and
    // a page without pictures comes out as it went in.
    QString out;
    qsizetype done = 0;
    for (const PictureSpan& span : pictureSpans(html)) {
        out += QStringView(html).mid(done, span.start - done);
        out += replace(span);
        done = span.start + span.length;
    }
    out += QStringView(html).mid(done);
    return out;
}

} // namespace

QString renderPictures(const QString& html)
{
    return replacePictures(html, [](const PictureSpan& span) -> QString {
        if (const auto picture = parsePicture(span.description)) {
            // Percent-encoding keeps blanks and quotes out of the image name. The three values go
            // into a single arg() call on purpose: chained calls would take a "%20" or "%2F" in
            // the encoded name for a place marker.
            return QStringLiteral("<img src=\"%1%2\" alt=\"%3\">")
                .arg(QString::fromLatin1(kPictureScheme),
                     QString::fromLatin1(QUrl::toPercentEncoding(span.description)),
                     pictureText(*picture).toHtmlEscaped());
        }
        // The label had its entities resolved when the span was read, so it must be escaped again
        // before it becomes page text.
        return QLatin1Char('[') + span.label.toHtmlEscaped() + QLatin1Char(']');
    });
}

QString refreshPictures(const QString& html)
{
    return replacePictures(html, [&html](const PictureSpan& span) -> QString {
        if (const auto picture = parsePicture(span.description)) {
            // Description and label are escaped anew, while the SVG goes in as markup. The old
            // label and content are not used, so edits made to them by hand are lost.
            return QStringLiteral("<span class=\"bild\" data-bild=\"%1\" role=\"img\" aria-label=\"%2\">\n%3</span>")
                .arg(span.description.toHtmlEscaped(), pictureText(*picture).toHtmlEscaped(), pictureSvg(*picture));
        }
        return html.mid(span.start, span.length);
    });
}

// Undoes the naming in renderPictures. Names without the scheme belong to other image slots and
// give nothing; Latin-1 suffices because the encoded name is pure ASCII.
std::optional<QString> pictureDescription(const QString& imageName)
{
    const QString scheme = QString::fromLatin1(kPictureScheme);
    if (!imageName.startsWith(scheme))
        return std::nullopt;
    return QUrl::fromPercentEncoding(imageName.mid(scheme.size()).toLatin1());
}

} // namespace zelmohelp
