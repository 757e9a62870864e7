// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The notation of calculations in the help file (FORMAT.md, "Formulas"):
// "3/4" is a fraction, "1 1/2" a mixed number, "(2 · 3)/(3 · 5)" a fraction
// with a calculation above and below the bar. The viewer draws fractions
// stacked; the help test reads the same tokens and recomputes every formula.
#pragma once

#include <QList>
#include <QString>
#include <QTextObjectInterface>

#include <optional>

class QColor;
class QPainter;
class QTextDocument;

namespace zelmohelp {

struct FormulaToken {
    enum Kind { Number, Fraction, Mixed, Operator, Open, Close };
    Kind kind = Number;
    // Number: its digits; Mixed: the whole part; Operator: the sign as written.
    QString text;
    // Fraction and Mixed: what stands above and below the bar, without the
    // parentheses that group it in the notation.
    QString numerator;
    QString denominator;
};

// A formula in a page: <span class="formel">...</span>, or
// <span class="fehlrechnung">...</span> for a calculation shown as a mistake.
struct FormulaSpan {
    qsizetype start = 0;  // of the whole element in the text searched
    qsizetype length = 0;
    QString formula;      // its text, entities resolved
    bool mistake = false;
};
QList<FormulaSpan> formulaSpans(const QString& html);

// The text with every formula replaced by its rich text (formulaHtml); a
// formula that does not follow the notation stays as written.
QString renderFormulas(const QString& html);

// Splits a formula into tokens; nothing when it does not follow the notation.
std::optional<QList<FormulaToken>> tokenizeFormula(const QString& text);

// Rich text for the viewer: fractions become inline objects drawn by
// FractionObject, everything else stays text and keeps to one line.
QString formulaHtml(const QList<FormulaToken>& tokens);

// The textual form of a fraction drawn stacked, e.g. "3/4" or "(2 · 3)/(3 · 5)";
// what a copy of the page holds in its place.
QString fractionText(const QString& numerator, const QString& denominator);

// Draws a fraction as numerator over a bar over denominator, in the font and
// colour of the text around it, with the bar at the height of a minus sign.
class FractionObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;

    // Makes the document's layout draw the fractions of formulaHtml.
    static void install(QTextDocument* document, FractionObject* handler);
    // The textual form of the fraction a format stands for; empty for others.
    static QString textOf(const QTextFormat& format);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;
};

// Qt draws a list's bullet or number at the top of an item's first line,
// which a stacked fraction makes taller: the mark would stand beside the
// numerator. The viewer takes the marks over and draws them on the text line.
class ListMarks {
public:
    // Keeps the lists' indents but has the document draw no marks; again
    // after each new content.
    static void takeOver(QTextDocument* document);
    // Draws the marks of the lists taken over; the painter is in the
    // document's coordinates.
    static void draw(QPainter* painter, const QTextDocument* document, const QColor& colour);
};

} // namespace zelmohelp
