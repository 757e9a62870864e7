// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The notation of calculations in the help file (FORMAT.md, "Formulas"):
// "3/4" is a fraction, "1 1/2" a mixed number, "(2 · 3)/(3 · 5)" a fraction
// with a calculation above and below the bar. Text only, so that the
// parser's fuzzer needs nothing of Qt but its core; helpformula.h draws it.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace zelmohelp {

// The longest formula the viewer sets: many times the longest the help
// needs. A longer one is shown as written, like one off the notation.
inline constexpr qsizetype kMaxFormulaLength = 512;

// The image name of a fraction in formulaHtml starts with this.
inline constexpr char kFractionScheme[] = "bruch:";
// The image name of a parenthesis drawn as tall as the fractions it holds:
// "klammer:(" and "klammer:)".
inline constexpr char kParenthesisScheme[] = "klammer:";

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

// Splits a formula into tokens; nothing when it does not follow the notation
// or is longer than kMaxFormulaLength.
std::optional<QList<FormulaToken>> tokenizeFormula(const QString& text);

// Rich text for the viewer: fractions become inline objects drawn by
// FractionObject, and so do the parentheses around a stacked fraction, which
// grow to its height; everything else stays text and keeps to one line.
QString formulaHtml(const QList<FormulaToken>& tokens);

// The textual form of a fraction drawn stacked, e.g. "3/4" or "(2 · 3)/(3 · 5)";
// what a copy of the page holds in its place.
QString fractionText(const QString& numerator, const QString& denominator);

} // namespace zelmohelp
