// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/helpformula.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QUrl>

#include <algorithm>

namespace zelmohelp {

namespace {

const QString kScheme = QStringLiteral("bruch:");
const QString kOperators = QStringLiteral("+-−·:*/x=≠");

// The index of the parenthesis that closes the one at `open`, or -1.
qsizetype closingParenthesis(const QString& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('('))
            ++depth;
        else if (text[i] == QLatin1Char(')') && --depth == 0)
            return i;
    }
    return -1;
}

// One side of a fraction bar: digits, or a calculation in parentheses.
// Advances `i` past it; nothing when neither stands there.
std::optional<QString> barPart(const QString& text, qsizetype& i, bool& grouped)
{
    grouped = false;
    if (i < text.size() && text[i] == QLatin1Char('(')) {
        const qsizetype close = closingParenthesis(text, i);
        if (close < 0)
            return std::nullopt;
        const QString inner = text.mid(i + 1, close - i - 1).trimmed();
        i = close + 1;
        grouped = true;
        if (inner.isEmpty())
            return std::nullopt;
        return inner;
    }
    const qsizetype start = i;
    while (i < text.size() && text[i].isDigit())
        ++i;
    if (i == start)
        return std::nullopt;
    return text.mid(start, i - start);
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

std::optional<QList<FormulaToken>> tokenizeFormula(const QString& text)
{
    QList<FormulaToken> tokens;
    bool blankBefore = true;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c.isSpace()) {
            blankBefore = true;
            ++i;
            continue;
        }
        if (c.isDigit() || c == QLatin1Char('(')) {
            // A parenthesis opens a grouped numerator only when a bar follows
            // its partner directly; otherwise it is an ordinary parenthesis.
            if (c == QLatin1Char('(')) {
                const qsizetype close = closingParenthesis(text, i);
                if (close < 0)
                    return std::nullopt;
                if (close + 1 >= text.size() || text[close + 1] != QLatin1Char('/')) {
                    tokens.append({FormulaToken::Open, QStringLiteral("("), {}, {}});
                    ++i;
                    blankBefore = false;
                    continue;
                }
            }
            bool numeratorGrouped = false;
            const auto numerator = barPart(text, i, numeratorGrouped);
            if (!numerator)
                return std::nullopt;
            if (i < text.size() && text[i] == QLatin1Char('/')) {
                ++i;
                bool denominatorGrouped = false;
                const auto denominator = barPart(text, i, denominatorGrouped);
                if (!denominator)
                    return std::nullopt;
                // "1 1/2": a whole number, a blank, a fraction of two numbers.
                const bool mixed = !tokens.isEmpty() && tokens.last().kind == FormulaToken::Number
                                   && blankBefore && !numeratorGrouped && !denominatorGrouped;
                if (mixed) {
                    tokens.last().kind = FormulaToken::Mixed;
                    tokens.last().numerator = *numerator;
                    tokens.last().denominator = *denominator;
                } else {
                    tokens.append({FormulaToken::Fraction, {}, *numerator, *denominator});
                }
            } else {
                tokens.append({FormulaToken::Number, *numerator, {}, {}});
            }
            blankBefore = false;
            continue;
        }
        if (c == QLatin1Char(')')) {
            tokens.append({FormulaToken::Close, QStringLiteral(")"), {}, {}});
        } else if (kOperators.contains(c)) {
            // A slash right after a number is a fraction bar (handled above);
            // standing free it is the exercise window's sign for "divided by".
            if (c == QLatin1Char('/') && !blankBefore)
                return std::nullopt;
            tokens.append({FormulaToken::Operator, QString(c), {}, {}});
        } else {
            return std::nullopt;
        }
        blankBefore = false;
        ++i;
    }
    if (tokens.isEmpty())
        return std::nullopt;
    return tokens;
}

QList<FormulaSpan> formulaSpans(const QString& html)
{
    static const QRegularExpression re(
        QStringLiteral(R"re(<span class="(formel|fehlrechnung)">(.*?)</span>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    QList<FormulaSpan> spans;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString formula = m.captured(2);
        formula.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
        formula.replace(QLatin1String("&lt;"), QLatin1String("<"));
        formula.replace(QLatin1String("&gt;"), QLatin1String(">"));
        formula.replace(QLatin1String("&amp;"), QLatin1String("&"));
        spans.append({m.capturedStart(), m.capturedLength(), formula.simplified(),
                      m.captured(1) == QLatin1String("fehlrechnung")});
    }
    return spans;
}

QString renderFormulas(const QString& html)
{
    QString out;
    qsizetype done = 0;
    for (const FormulaSpan& span : formulaSpans(html)) {
        out += QStringView(html).mid(done, span.start - done);
        const auto tokens = tokenizeFormula(span.formula);
        if (tokens) {
            out += QStringLiteral("<span class=\"%1\">%2</span>")
                       .arg(span.mistake ? QStringLiteral("fehlrechnung") : QStringLiteral("formel"),
                            formulaHtml(*tokens));
        } else {
            out += QStringView(html).mid(span.start, span.length);
        }
        done = span.start + span.length;
    }
    out += QStringView(html).mid(done);
    return out;
}

QString fractionText(const QString& numerator, const QString& denominator)
{
    const auto side = [](const QString& part) {
        for (const QChar c : part) {
            if (!c.isDigit())
                return QLatin1Char('(') + part + QLatin1Char(')');
        }
        return part;
    };
    return side(numerator) + QLatin1Char('/') + side(denominator);
}

QString formulaHtml(const QList<FormulaToken>& tokens)
{
    const QString gap = QStringLiteral("&nbsp;");
    QString html;
    const auto fraction = [](const FormulaToken& t) {
        // Word joiners on both sides: a line may break around an inline
        // object even where the formula is marked not to wrap.
        return QStringLiteral("&#8288;<img src=\"%1%2|%3\" alt=\"%4\" align=\"middle\">&#8288;")
            .arg(kScheme, QString::fromLatin1(QUrl::toPercentEncoding(t.numerator)),
                 QString::fromLatin1(QUrl::toPercentEncoding(t.denominator)),
                 escaped(fractionText(t.numerator, t.denominator)));
    };
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const FormulaToken& t = tokens[k];
        switch (t.kind) {
        case FormulaToken::Number:
            html += t.text;
            break;
        case FormulaToken::Fraction:
            html += fraction(t);
            break;
        case FormulaToken::Mixed:
            // A narrow gap keeps the whole part apart from the stacked
            // fraction, so that "1 1/2" cannot be read as eleven halves.
            html += t.text + QStringLiteral("&#8239;") + fraction(t);
            break;
        case FormulaToken::Open:
        case FormulaToken::Close:
            html += t.text;
            break;
        case FormulaToken::Operator: {
            // A minus at the start, after "(" or after "=" is a sign, not a
            // subtraction, and sticks to its number.
            const bool sign = (t.text == QStringLiteral("−") || t.text == QStringLiteral("-"))
                              && (k == 0 || tokens[k - 1].kind == FormulaToken::Open
                                  || (tokens[k - 1].kind == FormulaToken::Operator
                                      && (tokens[k - 1].text == QStringLiteral("=")
                                          || tokens[k - 1].text == QStringLiteral("≠"))));
            if (sign) {
                html += escaped(t.text);
            } else {
                if (k > 0)
                    html += gap;
                html += escaped(t.text) + gap;
            }
            break;
        }
        }
    }
    return html;
}

// ------------------------------------------------------------------ drawing

namespace {

struct Parts {
    QString numerator;
    QString denominator;
};

std::optional<Parts> partsOf(const QTextFormat& format)
{
    if (!format.isImageFormat())
        return std::nullopt;
    const QString name = format.toImageFormat().name();
    if (!name.startsWith(kScheme))
        return std::nullopt;
    const QStringList parts = name.mid(kScheme.size()).split(QLatin1Char('|'));
    if (parts.size() != 2)
        return std::nullopt;
    return Parts{QUrl::fromPercentEncoding(parts[0].toLatin1()),
                 QUrl::fromPercentEncoding(parts[1].toLatin1())};
}

QFont fontOf(QTextDocument* document, const QTextFormat& format)
{
    return format.toCharFormat().font().resolve(document->defaultFont());
}

// The measures of one stacked fraction in a font.
struct Geometry {
    qreal width;
    qreal part;   // height of numerator and of denominator
    qreal gap;    // between a number and the bar
    qreal bar;    // thickness of the bar
    qreal margin; // above the numerator and below the denominator
    qreal shift;  // how far the bar stands above the middle of the object
    qreal height() const { return 2 * (margin + part + gap + std::abs(shift)) + bar; }
    qreal barTop() const { return height() / 2 - shift - bar / 2; }
};

// Where the layout puts the middle of an object aligned "middle", above the
// baseline: a quarter of the x-height, measured in the format's own font as
// Qt's text layout measures it.
qreal layoutMiddle(const QTextFormat& format)
{
    return QFontMetrics(format.toCharFormat().font()).xHeight() / 4.0;
}

Geometry geometryOf(const QFont& font, const Parts& parts, qreal middle)
{
    const QFontMetricsF fm(font);
    Geometry g;
    const bool parentheses = (parts.numerator + parts.denominator).contains(QLatin1Char('('));
    g.part = fm.capHeight() + (parentheses ? fm.descent() : 0.0);
    g.gap = std::max<qreal>(1.5, fm.height() * 0.1);
    g.bar = std::max<qreal>(1.0, fm.lineWidth());
    // Together the margins of two lines of a calculation keep more than a
    // quarter of a line between a denominator and the numerator below it.
    g.margin = fm.height() * 0.15;
    // The bar belongs at the height of the minus sign beside it, which is
    // not where the layout puts the middle of the object: the object grows
    // on one side so that the bar can stand there.
    QPainterPath outline;
    outline.addText(0, 0, font, QStringLiteral("−"));
    const QRectF minus = outline.boundingRect();
    const qreal axis = minus.isEmpty() ? fm.xHeight() / 2 : -minus.center().y();
    g.shift = axis - middle;
    const qreal side = fm.horizontalAdvance(QLatin1Char(' ')) * 0.5;
    g.width = std::max(fm.horizontalAdvance(parts.numerator), fm.horizontalAdvance(parts.denominator))
              + 2 * side;
    return g;
}

} // namespace

void FractionObject::install(QTextDocument* document, FractionObject* handler)
{
    // The file has no pictures of its own; its image slots are fractions.
    document->documentLayout()->registerHandler(QTextFormat::ImageObject, handler);
}

QString FractionObject::textOf(const QTextFormat& format)
{
    const auto parts = partsOf(format);
    return parts ? fractionText(parts->numerator, parts->denominator) : QString();
}

QSizeF FractionObject::intrinsicSize(QTextDocument* document, int, const QTextFormat& format)
{
    const auto parts = partsOf(format);
    if (!parts)
        return {};
    const Geometry g = geometryOf(fontOf(document, format), *parts, layoutMiddle(format));
    return {g.width, g.height()};
}

void FractionObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                                const QTextFormat& format)
{
    const auto parts = partsOf(format);
    if (!parts)
        return;
    const QFont font = fontOf(document, format);
    const Geometry g = geometryOf(font, *parts, layoutMiddle(format));
    const QTextCharFormat chars = format.toCharFormat();
    // Without a colour of its own, the colour the page's text is drawn in.
    const QColor colour =
        chars.foreground().style() != Qt::NoBrush ? chars.foreground().color() : painter->pen().color();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const qreal barTop = rect.top() + g.barTop();
    const qreal inset = QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * 0.25;
    painter->fillRect(QRectF(rect.left() + inset, barTop, rect.width() - 2 * inset, g.bar), colour);

    painter->setFont(font);
    painter->setPen(colour);
    const QFontMetricsF fm(font);
    const auto centred = [&](const QString& text, qreal baseline) {
        const qreal x = rect.left() + (rect.width() - fm.horizontalAdvance(text)) / 2;
        painter->drawText(QPointF(x, baseline), text);
    };
    const qreal drop = g.part - fm.capHeight(); // room for what hangs below a baseline
    centred(parts->numerator, barTop - g.gap - drop);
    centred(parts->denominator, barTop + g.bar + g.gap + fm.capHeight());
    painter->restore();
}

// ------------------------------------------------------------ list marks

namespace {

// Where the list's own style is kept while the document shows none.
constexpr int kMarkStyle = QTextFormat::UserProperty + 1;

} // namespace

void ListMarks::takeOver(QTextDocument* document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextList* list = block.textList();
        if (!list || list->format().hasProperty(kMarkStyle))
            continue;
        QTextListFormat format = list->format();
        format.setProperty(kMarkStyle, int(format.style()));
        // Without a style the layout keeps the indent and draws no mark.
        format.setStyle(QTextListFormat::ListStyleUndefined);
        list->setFormat(format);
    }
}

void ListMarks::draw(QPainter* painter, const QTextDocument* document, const QColor& colour)
{
    const QAbstractTextDocumentLayout* documentLayout = document->documentLayout();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(colour);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextList* list = block.textList();
        if (!list || !list->format().hasProperty(kMarkStyle) || !block.isVisible())
            continue;
        // The first line's start and baseline, in the document's coordinates
        // (the block's rectangle starts where its layout is placed; asking
        // for it lays the block out).
        const QPointF origin = documentLayout->blockBoundingRect(block).topLeft();
        const QTextLayout* layout = block.layout();
        if (layout->lineCount() == 0)
            continue;
        const QTextLine line = layout->lineAt(0);
        const qreal left = origin.x() + line.naturalTextRect().left();
        const qreal baseline = origin.y() + line.y() + line.ascent();

        // The item's own font, not that of its first word, which may be bold.
        const QFont font = block.charFormat().font().resolve(document->defaultFont());
        const QFontMetricsF fm(font);
        const qreal space = fm.horizontalAdvance(QLatin1Char(' '));
        const auto style = QTextListFormat::Style(list->format().intProperty(kMarkStyle));
        if (style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
            || style == QTextListFormat::ListSquare) {
            // A bullet in the middle of the x-height, where the eye finds the line.
            const qreal size = fm.lineSpacing() / 3;
            const QRectF mark(left - space - size, baseline - fm.xHeight() / 2 - size / 2, size, size);
            if (style == QTextListFormat::ListSquare) {
                painter->fillRect(mark, colour);
            } else if (style == QTextListFormat::ListCircle) {
                painter->setBrush(Qt::NoBrush);
                painter->drawEllipse(mark);
            } else {
                painter->setBrush(colour);
                painter->setPen(Qt::NoPen);
                painter->drawEllipse(mark);
                painter->setPen(colour);
            }
        } else {
            // A number stands on the baseline of the text beside it.
            const QString number = QString::number(list->itemNumber(block) + 1) + QLatin1Char('.');
            painter->setFont(font);
            painter->drawText(QPointF(left - space - fm.horizontalAdvance(number), baseline), number);
        }
    }
    painter->restore();
}

} // namespace zelmohelp
