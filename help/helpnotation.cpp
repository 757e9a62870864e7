// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/helpnotation.h"

#include <QStringView>
#include <QUrl>

namespace zelmohelp {

namespace {

const QString kOperators = QStringLiteral("+-−·:*/x=≠");

// For each "(" the index of the ")" that closes it, -1 where none does;
// found in one pass, so that a formula costs time in proportion to its length.
QList<qsizetype> partners(const QString& text)
{
    QList<qsizetype> partner(text.size(), -1);
    QList<qsizetype> open;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('(')) {
            open.append(i);
        } else if (text[i] == QLatin1Char(')') && !open.isEmpty()) {
            partner[open.takeLast()] = i;
        }
    }
    return partner;
}

// One side of a fraction bar: digits, or a calculation in parentheses.
// Advances `i` past it; nothing when neither stands there.
std::optional<QString> barPart(const QString& text, const QList<qsizetype>& partner, qsizetype& i,
                               bool& grouped)
{
    grouped = false;
    if (i < text.size() && text[i] == QLatin1Char('(')) {
        const qsizetype close = partner[i];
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
    if (text.size() > kMaxFormulaLength)
        return std::nullopt;
    const QList<qsizetype> partner = partners(text);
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
                const qsizetype close = partner[i];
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
            const auto numerator = barPart(text, partner, i, numeratorGrouped);
            if (!numerator)
                return std::nullopt;
            if (i < text.size() && text[i] == QLatin1Char('/')) {
                ++i;
                bool denominatorGrouped = false;
                const auto denominator = barPart(text, partner, i, denominatorGrouped);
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
    // One pass from left to right: a formula ends at the first "</span>"
    // after its start, and where none follows, none of the later starts has
    // one either.
    static const QString open = QStringLiteral("<span class=\"");
    static const QString close = QStringLiteral("</span>");
    static const QString kinds[] = {QStringLiteral("formel\">"), QStringLiteral("fehlrechnung\">")};
    QList<FormulaSpan> spans;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = html.indexOf(open, from);
        if (start < 0)
            break;
        const QStringView rest = QStringView(html).mid(start + open.size());
        const QString* kind = nullptr;
        for (const QString& k : kinds) {
            if (rest.startsWith(k))
                kind = &k;
        }
        if (!kind) {
            from = start + 1;
            continue;
        }
        const qsizetype content = start + open.size() + kind->size();
        const qsizetype end = html.indexOf(close, content);
        if (end < 0)
            break;
        QString formula = html.mid(content, end - content);
        formula.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
        formula.replace(QLatin1String("&lt;"), QLatin1String("<"));
        formula.replace(QLatin1String("&gt;"), QLatin1String(">"));
        formula.replace(QLatin1String("&amp;"), QLatin1String("&"));
        const qsizetype length = end + close.size() - start;
        spans.append({start, length, formula.simplified(), kind == &kinds[1]});
        from = start + length;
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
            .arg(QString::fromLatin1(kFractionScheme),
                 QString::fromLatin1(QUrl::toPercentEncoding(t.numerator)),
                 QString::fromLatin1(QUrl::toPercentEncoding(t.denominator)),
                 escaped(fractionText(t.numerator, t.denominator)));
    };
    // Which parentheses hold a stacked fraction, at any depth: those grow
    // to its height, as in a textbook, where a parenthesis of the text's
    // size would stand beside the bar alone.
    QList<bool> tall(tokens.size(), false);
    {
        QList<qsizetype> open;       // indices of the parentheses not yet closed
        QList<bool> holdsFraction;   // for each of them
        for (qsizetype k = 0; k < tokens.size(); ++k) {
            const FormulaToken& t = tokens[k];
            if (t.kind == FormulaToken::Open) {
                open.append(k);
                holdsFraction.append(false);
            } else if (t.kind == FormulaToken::Close && !open.isEmpty()) {
                const bool holds = holdsFraction.takeLast();
                const qsizetype start = open.takeLast();
                tall[start] = tall[k] = holds;
                if (holds && !holdsFraction.isEmpty())
                    holdsFraction.last() = true;
            } else if ((t.kind == FormulaToken::Fraction || t.kind == FormulaToken::Mixed) && !holdsFraction.isEmpty()) {
                holdsFraction.last() = true;
            }
        }
    }
    const auto parenthesis = [](const QString& sign) {
        return QStringLiteral("&#8288;<img src=\"%1%2\" alt=\"%2\" align=\"middle\">&#8288;")
            .arg(QString::fromLatin1(kParenthesisScheme), sign);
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
            html += tall[k] ? parenthesis(t.text) : t.text;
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

} // namespace zelmohelp
