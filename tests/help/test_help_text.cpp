// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The help file as a pupil reads it: every calculation in it is recomputed
// with exact fractions, every mistake it shows is wrong and its correction
// right, every answer it tells the pupil to type is one the exercise
// window's check accepts, every score it quotes is the one the window shows;
// each thing has one name, the pages come in the order of the contents,
// basics first; and the viewer draws every fraction stacked, gives it to
// screen readers and copies as "3/4", and closes on Esc. Every picture shows
// the amount it is drawn for, in the viewer and in a browser alike.
#include "help/helpdocument.h"
#include "help/helpformula.h"
#include "help/helppicture.h"
#include "help/helpwindow.h"
#include "ui/unit5_pruefung.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QtTest>

#include <cstdint>
#include <numeric>
#include <optional>

using namespace zelmohelp;

namespace {

const QString kHelpFile = QStringLiteral(ZELMO_HELP_FILE);
constexpr auto kDotAll = QRegularExpression::DotMatchesEverythingOption;

QString readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// An exact fraction, kept reduced with a positive denominator.
struct Rational {
    std::int64_t num = 0;
    std::int64_t den = 1;

    static Rational of(std::int64_t n, std::int64_t d)
    {
        if (d < 0) {
            n = -n;
            d = -d;
        }
        const std::int64_t g = std::gcd(n, d);
        return g > 1 ? Rational{n / g, d / g} : Rational{n, d};
    }
    friend Rational operator+(Rational a, Rational b) { return of(a.num * b.den + b.num * a.den, a.den * b.den); }
    friend Rational operator-(Rational a, Rational b) { return of(a.num * b.den - b.num * a.den, a.den * b.den); }
    friend Rational operator*(Rational a, Rational b) { return of(a.num * b.num, a.den * b.den); }
    friend bool operator==(Rational a, Rational b) { return a.num == b.num && a.den == b.den; }
    QString text() const { return den == 1 ? QString::number(num) : QStringLiteral("%1/%2").arg(num).arg(den); }
};

bool isMinus(const FormulaToken& t)
{
    return t.kind == FormulaToken::Operator
           && (t.text == QStringLiteral("−") || t.text == QStringLiteral("-"));
}

bool isOperator(const FormulaToken& t, const QString& signs)
{
    return t.kind == FormulaToken::Operator && signs.contains(t.text);
}

// Point before line, left to right within a rank, as the help teaches it.
// "·", "*" and "x" multiply; ":" and the exercise window's "/" divide.
class Evaluator {
public:
    explicit Evaluator(const QList<FormulaToken>& tokens) : t_(tokens) {}

    std::optional<Rational> expression()
    {
        auto value = term();
        while (value && at(QStringLiteral("+−-"))) {
            const bool plus = t_[i_++].text == QStringLiteral("+");
            const auto rhs = term();
            if (!rhs)
                return std::nullopt;
            value = plus ? *value + *rhs : *value - *rhs;
        }
        return value;
    }
    bool atEnd() const { return i_ == t_.size(); }
    bool at(const QString& signs) const { return i_ < t_.size() && isOperator(t_[i_], signs); }
    qsizetype position() const { return i_; }
    void skip() { ++i_; }

private:
    std::optional<Rational> term()
    {
        auto value = unary();
        while (value && at(QStringLiteral("·*x:/"))) {
            const QString sign = t_[i_++].text;
            const auto rhs = unary();
            if (!rhs)
                return std::nullopt;
            if (sign == QStringLiteral(":") || sign == QStringLiteral("/")) {
                if (rhs->num == 0)
                    return std::nullopt;
                value = *value * Rational::of(rhs->den, rhs->num);
            } else {
                value = *value * *rhs;
            }
        }
        return value;
    }
    std::optional<Rational> unary()
    {
        if (i_ < t_.size() && isMinus(t_[i_])) {
            ++i_;
            const auto value = unary();
            return value ? std::optional(Rational{0, 1} - *value) : std::nullopt;
        }
        return primary();
    }
    std::optional<Rational> primary()
    {
        if (i_ >= t_.size())
            return std::nullopt;
        const FormulaToken& t = t_[i_++];
        switch (t.kind) {
        case FormulaToken::Number:
            return Rational{t.text.toLongLong(), 1};
        case FormulaToken::Fraction:
            return fraction(t.numerator, t.denominator);
        case FormulaToken::Mixed: {
            const auto part = fraction(t.numerator, t.denominator);
            return part ? std::optional(Rational{t.text.toLongLong(), 1} + *part) : std::nullopt;
        }
        case FormulaToken::Open: {
            const auto value = expression();
            if (!value || i_ >= t_.size() || t_[i_].kind != FormulaToken::Close)
                return std::nullopt;
            ++i_;
            return value;
        }
        default:
            return std::nullopt;
        }
    }
    static std::optional<Rational> whole(const QString& text)
    {
        const auto tokens = tokenizeFormula(text);
        if (!tokens)
            return std::nullopt;
        Evaluator e(*tokens);
        const auto value = e.expression();
        return value && e.atEnd() ? value : std::nullopt;
    }
    static std::optional<Rational> fraction(const QString& numerator, const QString& denominator)
    {
        const auto n = whole(numerator);
        const auto d = whole(denominator);
        if (!n || !d || d->num == 0)
            return std::nullopt;
        return *n * Rational::of(d->den, d->num);
    }

    const QList<FormulaToken>& t_;
    qsizetype i_ = 0;
};

// One formula read as a chain "A = B = C" (or "= B = C", going on from the
// formula before it). Every link is true, or, for a mistake shown as such,
// at least one is false.
struct Chain {
    QList<Rational> sides;
    QList<bool> holds; // holds[k]: the relation between side k and k+1 is true
    QString error;
};

Chain readChain(const QString& formula, const std::optional<Rational>& before)
{
    Chain chain;
    const auto tokens = tokenizeFormula(formula);
    if (!tokens) {
        chain.error = QStringLiteral("does not follow the notation");
        return chain;
    }
    Evaluator e(*tokens);
    if (e.at(QStringLiteral("="))) {
        if (!before) {
            chain.error = QStringLiteral("goes on from nothing");
            return chain;
        }
        chain.sides << *before;
    } else {
        const auto first = e.expression();
        if (!first) {
            chain.error = QStringLiteral("cannot be computed");
            return chain;
        }
        chain.sides << *first;
    }
    while (e.at(QStringLiteral("=≠"))) {
        const bool equal = e.at(QStringLiteral("="));
        e.skip();
        const auto side = e.expression();
        if (!side) {
            chain.error = QStringLiteral("cannot be computed");
            return chain;
        }
        chain.holds << ((*side == chain.sides.last()) == equal);
        chain.sides << *side;
    }
    if (!e.atEnd())
        chain.error = QStringLiteral("has something left over");
    return chain;
}

struct Section {
    QString id;
    QString body;
};

QList<Section> sections(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"re(<section id="([^"]+)">(.*?)</section>)re"), kDotAll);
    QList<Section> list;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        list.append({m.captured(1), m.captured(2)});
    }
    return list;
}

QStringList spansOf(const QString& html, const QString& cls)
{
    const QRegularExpression re(QStringLiteral("<span class=\"%1\">(.*?)</span>").arg(cls), kDotAll);
    QStringList list;
    for (auto it = re.globalMatch(html); it.hasNext();)
        list << it.next().captured(1).trimmed();
    return list;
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

// How many parentheses hold a fraction or mixed number at any depth: the
// viewer draws those tall, as objects of their own.
int tallParenthesesIn(const QString& html)
{
    int count = 0;
    for (const FormulaSpan& span : formulaSpans(html)) {
        const auto tokens = tokenizeFormula(span.formula);
        if (!tokens)
            continue;
        for (qsizetype open = 0; open < tokens->size(); ++open) {
            if ((*tokens)[open].kind != FormulaToken::Open)
                continue;
            int depth = 0;
            bool fraction = false;
            for (qsizetype k = open; k < tokens->size(); ++k) {
                const FormulaToken& t = (*tokens)[k];
                depth += t.kind == FormulaToken::Open;
                depth -= t.kind == FormulaToken::Close;
                fraction = fraction || t.kind == FormulaToken::Fraction || t.kind == FormulaToken::Mixed;
                if (depth == 0) {
                    count += fraction ? 2 : 0;
                    break;
                }
            }
        }
    }
    return count;
}

// What a reader sees of a piece of the file: no tags, entities resolved.
QString visibleText(QString html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    html.remove(tag);
    html.replace(QLatin1String("&nbsp;"), QString(QChar::Nbsp));
    html.replace(QLatin1String("&lt;"), QLatin1String("<"));
    html.replace(QLatin1String("&gt;"), QLatin1String(">"));
    html.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return html;
}

// The boxes of a page: example, tip and warning cells, each with its class.
struct Box {
    QString kind;
    QString html;
    qsizetype end = 0; // where the box ends in the page
};

QList<Box> boxesOf(const QString& html)
{
    static const QRegularExpression re(QStringLiteral(R"re(<td class="(\w+)">(.*?)</td>)re"), kDotAll);
    QList<Box> list;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        list.append({m.captured(1), m.captured(2), m.capturedEnd()});
    }
    return list;
}

// What a calculation starts from: its text before the first "=".
QString leftSide(const QString& formula)
{
    return formula.section(QLatin1Char('='), 0, 0).trimmed();
}

// How many numbers a task joins: those before the first "=", outside
// parentheses.
int termsOf(const QString& formula)
{
    const auto tokens = tokenizeFormula(formula);
    if (!tokens)
        return 0;
    int terms = 0;
    int depth = 0;
    for (const FormulaToken& t : *tokens) {
        if (t.kind == FormulaToken::Operator && t.text == QStringLiteral("="))
            break;
        depth += t.kind == FormulaToken::Open;
        depth -= t.kind == FormulaToken::Close;
        terms += depth == 0
                 && (t.kind == FormulaToken::Number || t.kind == FormulaToken::Fraction
                     || t.kind == FormulaToken::Mixed);
    }
    return terms;
}

// A page as written in the file, its formulas not yet drawn.
QString bodyOf(const QString& text, const QString& id)
{
    for (const Section& section : sections(text)) {
        if (section.id == id)
            return section.body;
    }
    return {};
}

// What the SVG of a picture shows, read from the SVG itself: per row of bars
// or circles, how many parts are coloured and how many there are.
struct SvgRow {
    int coloured = 0;
    int parts = 0;
};

QList<SvgRow> svgRows(const QString& svg)
{
    QList<SvgRow> rows;
    const QStringList groups = svg.split(QStringLiteral("<g class=\"reihe\">"));
    for (qsizetype k = 1; k < groups.size(); ++k) {
        const int coloured = int(groups[k].count(QStringLiteral("class=\"voll\"")));
        rows.append({coloured, coloured + int(groups[k].count(QStringLiteral("class=\"leer\"")))});
    }
    return rows;
}

// One coordinate of each SVG element of a class, in the order of the SVG.
QList<double> svgCoordinates(const QString& svg, const QString& cls, const QString& coordinate)
{
    const QRegularExpression re(QStringLiteral("<\\w+ class=\"%1\"[^>]* %2=\"(-?[\\d.]+)\"").arg(cls, coordinate));
    QList<double> list;
    for (auto it = re.globalMatch(svg); it.hasNext();)
        list << it.next().captured(1).toDouble();
    return list;
}

// The denominator a value is written with: "6/8" is cut into eighths.
std::optional<std::int64_t> writtenDenominator(const QString& written)
{
    const auto tokens = tokenizeFormula(written);
    if (!tokens || tokens->isEmpty())
        return std::nullopt;
    const FormulaToken& last = tokens->last();
    if (last.kind == FormulaToken::Number)
        return 1;
    bool ok = false;
    const std::int64_t d = last.denominator.toLongLong(&ok);
    return ok ? std::optional(d) : std::nullopt;
}

const QString kTeachersPage = QStringLiteral("lehrkraefte");
const QStringList kDrillPages = {QStringLiteral("vorb_add"), QStringLiteral("vorb_mul"),
                                 QStringLiteral("vorb_gem"), QStringLiteral("test_add")};

} // namespace

class TestHelpText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void notationIsRead_data();
    void notationIsRead();

    void everyCalculationIsRight();
    void mistakesAreWrongAndCorrected();
    void mixedNumbersAreConvertedWhereTheWrongRuleShows();
    void typedAnswersAreTheAcceptedOnes();
    void scoresAreRoundedAsTheWindowRoundsThem();
    void fractionsInTheTextAreMarkedUp();
    void mistakesPageIsLinked();
    void negativeResultsAreTaught();
    void ownCalculationsMultiplyWithADot();
    void numbersKeepTheirUnits();
    void termsHaveOneSpelling_data();
    void termsHaveOneSpelling();
    void pagesComeInTheOrderOfTheContents();
    void workedExamplesGrowInSize();

    void pagesDrawEveryFractionAndKeepTheirLinks();
    void picturesShowTheirAmounts();
    void picturesAreReadOut();
    void pagesAreLaidOutToTheEnd();
    void fractionsReadAsText();
    void formulasKeepToOneLine();
    void escapeClosesTheViewer();

private:
    QString text_;
    HelpDocument document_;
};

void TestHelpText::initTestCase()
{
    text_ = readAll(kHelpFile);
    QVERIFY(!text_.isEmpty());
    QVERIFY(document_.load(kHelpFile));
}

void TestHelpText::notationIsRead_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("value"); // empty: not a formula
    QTest::newRow("fraction") << "3/4" << "3/4";
    QTest::newRow("mixed number") << "1 1/2" << "3/2";
    QTest::newRow("not a mixed number") << "11/2" << "11/2";
    QTest::newRow("negative mixed number") << "−2 1/3" << "-7/3";
    QTest::newRow("grouped bar") << "(2 · 3 + 1)/3" << "7/3";
    QTest::newRow("signs on both sides of the bar") << "(−3)/(−4)" << "3/4";
    QTest::newRow("point before line") << "1/2 + 1/3 · 3/4" << "3/4";
    QTest::newRow("left to right") << "1/2 : 3/4 : 2" << "1/3";
    QTest::newRow("exercise window signs") << "8/6 - 4/3 / 2/1" << "2/3";
    QTest::newRow("factor window sign") << "2 x 2 x 3" << "12";
    QTest::newRow("parentheses") << "(1/2 + 1/2) · 1/3" << "1/3";
    QTest::newRow("bar without a denominator") << "3/" << "";
    QTest::newRow("bar after a bar") << "1/2/3" << "";
    QTest::newRow("open parenthesis") << "(1 + 2" << "";
    QTest::newRow("a word") << "3 Rest 1" << "";
    QTest::newRow("division by zero") << "1/0" << "";
}

void TestHelpText::notationIsRead()
{
    QFETCH(QString, formula);
    QFETCH(QString, value);
    const Chain chain = readChain(formula, std::nullopt);
    if (value.isEmpty()) {
        QVERIFY(!chain.error.isEmpty());
        return;
    }
    QVERIFY2(chain.error.isEmpty(), qPrintable(chain.error));
    QCOMPARE(chain.sides.first().text(), value);
}

void TestHelpText::everyCalculationIsRight()
{
    QStringList faults;
    int checked = 0;
    for (const Section& section : sections(text_)) {
        std::optional<Rational> before;
        for (const FormulaSpan& span : formulaSpans(section.body)) {
            const Chain chain = readChain(span.formula, before);
            const QString where = section.id + QStringLiteral(": ") + span.formula;
            if (!chain.error.isEmpty()) {
                faults << where + QStringLiteral(" ") + chain.error;
                before.reset();
                continue;
            }
            ++checked;
            if (span.mistake) {
                if (!chain.holds.contains(false))
                    faults << where + QStringLiteral(" is shown as a mistake but is right");
                before.reset(); // nothing goes on from a wrong calculation
            } else {
                for (qsizetype k = 0; k < chain.holds.size(); ++k) {
                    if (!chain.holds[k])
                        faults << where + QStringLiteral(": %1 and %2")
                                              .arg(chain.sides[k].text(), chain.sides[k + 1].text());
                }
                before = chain.sides.last();
            }
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(checked > 0);
}

void TestHelpText::mistakesAreWrongAndCorrected()
{
    // A calculation shown as a mistake ends in a wrong value, and its box
    // shows the same task calculated right, ending elsewhere.
    QStringList faults;
    int mistakes = 0;
    for (const Section& section : sections(text_)) {
        for (const Box& box : boxesOf(section.body)) {
            const QList<FormulaSpan> formulas = formulaSpans(box.html);
            for (qsizetype k = 0; k < formulas.size(); ++k) {
                if (!formulas[k].mistake)
                    continue;
                ++mistakes;
                const QString where = section.id + QStringLiteral(": ") + formulas[k].formula;
                const Chain wrong = readChain(formulas[k].formula, std::nullopt);
                if (!wrong.error.isEmpty() || wrong.sides.size() < 2)
                    continue; // reported by everyCalculationIsRight
                if (wrong.sides.last() == wrong.sides.first())
                    faults << where + QStringLiteral(" ends in the right value");
                bool corrected = false;
                for (qsizetype j = k + 1; j < formulas.size() && !corrected; ++j) {
                    const Chain right = readChain(formulas[j].formula, std::nullopt);
                    corrected = !formulas[j].mistake && right.error.isEmpty() && right.sides.size() > 1
                                && leftSide(formulas[j].formula) == leftSide(formulas[k].formula)
                                && !right.holds.contains(false) && right.sides.last() == wrong.sides.first()
                                && !(right.sides.last() == wrong.sides.last());
                }
                if (!corrected)
                    faults << where + QStringLiteral(" is not followed by the right calculation");
            }
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // Every mistake stands in a box, next to its correction.
    QCOMPARE(mistakes, int(spansOf(text_, QStringLiteral("fehlrechnung")).size()));
    QVERIFY(mistakes > 0);
}

void TestHelpText::mixedNumbersAreConvertedWhereTheWrongRuleShows()
{
    // Pupils turn W N/D into (W · N + D)/D instead of (W · D + N)/D. With a
    // whole part of 1 both give the same, so an example like that would
    // hide the mistake: every conversion in the help uses one where the
    // wrong rule gives a different number.
    QStringList faults;
    int conversions = 0;
    for (const FormulaSpan& span : formulaSpans(text_)) {
        const auto tokens = tokenizeFormula(span.formula);
        if (!tokens)
            continue;
        const qsizetype first = !tokens->isEmpty() && isMinus(tokens->first()) ? 1 : 0;
        if (tokens->size() < first + 2 || (*tokens)[first].kind != FormulaToken::Mixed
            || (*tokens)[first + 1].text != QStringLiteral("="))
            continue;
        ++conversions;
        const FormulaToken& mixed = (*tokens)[first];
        const qint64 w = mixed.text.toLongLong();
        const qint64 n = mixed.numerator.toLongLong();
        const qint64 d = mixed.denominator.toLongLong();
        const Rational wrong = Rational::of(w * n + d, d);
        const Rational right = Rational::of(w * d + n, d);
        if (wrong == right)
            faults << span.formula + QStringLiteral(": the wrong rule gives the same");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(conversions > 0);
    // The typical mistakes show that very rule at work.
    const QString mistakes = bodyOf(text_, QStringLiteral("typische_fehler"));
    bool shown = false;
    for (const FormulaSpan& span : formulaSpans(mistakes)) {
        const auto tokens = tokenizeFormula(span.formula);
        if (!span.mistake || !tokens || tokens->first().kind != FormulaToken::Mixed)
            continue;
        const FormulaToken& mixed = tokens->first();
        const qint64 w = mixed.text.toLongLong();
        const qint64 n = mixed.numerator.toLongLong();
        const qint64 d = mixed.denominator.toLongLong();
        const Chain chain = readChain(span.formula, std::nullopt);
        shown = shown
                || (chain.error.isEmpty() && chain.sides.last() == Rational::of(w * n + d, d)
                    && !(chain.sides.last() == chain.sides.first()));
    }
    QVERIFY(shown);
}

void TestHelpText::typedAnswersAreTheAcceptedOnes()
{
    // Each box and each table row that says what to type holds the exercise
    // (or the solution) as its first formula. What it says to type must pass
    // the exercise window's own check against that solution; worked
    // examples must end in that value, too.
    static const QRegularExpression rowRe(QStringLiteral("<tr>(.*?)</tr>"), kDotAll);
    QStringList faults;
    int answers = 0;
    for (auto it = rowRe.globalMatch(text_); it.hasNext();) {
        const QString row = it.next().captured(1);
        const QStringList upper = spansOf(row, QStringLiteral("oben"));
        const QStringList lower = spansOf(row, QStringLiteral("unten"));
        if (upper.isEmpty() && lower.isEmpty())
            continue;
        const QList<FormulaSpan> formulas = formulaSpans(row);
        if (upper.size() != 1 || lower.size() != 1 || formulas.isEmpty()) {
            faults << row.simplified().left(80) + QStringLiteral(": one answer and its formula expected");
            continue;
        }
        ++answers;
        const Chain first = readChain(formulas.first().formula, std::nullopt);
        if (!first.error.isEmpty())
            continue; // reported by everyCalculationIsRight
        const Rational value = first.sides.first();

        const QString where = formulas.first().formula + QStringLiteral(" → ") + upper.first()
                              + QStringLiteral(" | ") + lower.first();
        if (value.den > 0xffff || value.num < INT32_MIN || value.num > INT32_MAX) {
            faults << where + QStringLiteral(": no exercise has this solution");
            continue;
        }
        if (!Unit5::antwort_pruefen(upper.first().toStdString(), lower.first().toStdString(),
                                    std::int32_t(value.num), std::uint16_t(value.den)))
            faults << where + QStringLiteral(": the window wants ") + value.text();

        if (row.contains(QStringLiteral("class=\"beispiel\""))) {
            const Chain last = readChain(formulas.last().formula, std::optional(value));
            if (last.error.isEmpty() && !(last.sides.last() == value))
                faults << where + QStringLiteral(": the worked steps end in ") + last.sides.last().text();
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(answers, spansOf(text_, QStringLiteral("oben")).size());
}

void TestHelpText::scoresAreRoundedAsTheWindowRoundsThem()
{
    static const QRegularExpression scoreRe(QStringLiteral(R"(^(\d+) von (\d+) gleich (\d+)%$)"));
    const QStringList scores = spansOf(text_, QStringLiteral("statistik"));
    QVERIFY(!scores.isEmpty());
    for (const QString& score : scores) {
        const auto m = scoreRe.match(score);
        QVERIFY2(m.hasMatch(), qPrintable(score));
        const uint right = m.captured(1).toUInt();
        const uint total = m.captured(2).toUInt();
        QVERIFY2(total > 0 && right <= total, qPrintable(score));
        const QString shown = QString::fromStdString(Unit5::statistik_text(right, total));
        QVERIFY2(score == shown, qPrintable(score + QStringLiteral(": the window shows ") + shown));
    }
}

void TestHelpText::fractionsInTheTextAreMarkedUp()
{
    // Outside the formulas no fraction may stand as "3/4": the viewer would
    // show it with a slash, which the exercise window uses for division.
    QString prose = text_.mid(text_.indexOf(QStringLiteral("<body>")));
    const QList<FormulaSpan> formulas = formulaSpans(prose);
    for (auto it = formulas.crbegin(); it != formulas.crend(); ++it)
        prose.remove(it->start, it->length);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    prose.remove(tag);
    static const QRegularExpression slashed(QStringLiteral(R"(\d\s*/\s*\d)"));
    const auto m = slashed.match(prose);
    QVERIFY2(!m.hasMatch(), qPrintable(prose.mid(std::max<qsizetype>(0, m.capturedStart() - 40), 80)));
}

void TestHelpText::mistakesPageIsLinked()
{
    QVERIFY(document_.hasPage(QStringLiteral("typische_fehler")));
    QCOMPARE(document_.pageTitle(QStringLiteral("typische_fehler")), QStringLiteral("Typische Fehler"));
    for (const QString& page : {QStringLiteral("test_add"), QStringLiteral("eingabe")})
        QVERIFY2(document_.pageHtml(page).contains(QStringLiteral("href=\"#typische_fehler\"")),
                 qPrintable(page));
}

void TestHelpText::negativeResultsAreTaught()
{
    // Many pupils meet negative numbers first in these drills: a page
    // teaches them, and every worked example that ends below zero leads there.
    QVERIFY(document_.hasPage(QStringLiteral("negativ")));
    const QString page = visibleText(bodyOf(text_, QStringLiteral("negativ"))).simplified();
    // The rule, a subtraction past zero, going on from below zero, and the
    // signs of a fraction.
    for (const QString& step : {QStringLiteral("Zahlen tauschen, abziehen, Minus davor"),
                                QStringLiteral("13 − 19"), QStringLiteral("−3 − 3"),
                                QStringLiteral("−2/4 + 5/4"), QStringLiteral("(−3)/(−4) = 3/4")})
        QVERIFY2(page.contains(step), qPrintable(step));
    QStringList faults;
    for (const Section& section : sections(text_)) {
        if (section.id == QStringLiteral("negativ"))
            continue;
        for (const Box& box : boxesOf(section.body)) {
            const QList<FormulaSpan> formulas = formulaSpans(box.html);
            if (box.kind != QStringLiteral("beispiel") || formulas.isEmpty())
                continue;
            std::optional<Rational> before;
            for (const FormulaSpan& span : formulas) {
                const Chain chain = readChain(span.formula, before);
                before = chain.error.isEmpty() ? std::optional(chain.sides.last()) : std::nullopt;
            }
            if (!before || before->num >= 0)
                continue;
            // The link stands in the box or in the text right after it.
            qsizetype next = section.body.indexOf(QStringLiteral("<table"), box.end);
            const qsizetype heading = section.body.indexOf(QStringLiteral("<h2"), box.end);
            if (next < 0 || (heading >= 0 && heading < next))
                next = heading;
            const QString near = box.html + section.body.mid(box.end, next < 0 ? -1 : next - box.end);
            if (!near.contains(QStringLiteral("href=\"#negativ\"")))
                faults << section.id + QStringLiteral(": ") + formulas.last().formula;
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestHelpText::ownCalculationsMultiplyWithADot()
{
    // The factorisation window writes "2 x 2 x 3"; the help quotes that as
    // text and calculates with "·", as pupils do in their exercise books.
    for (const FormulaSpan& span : formulaSpans(text_)) {
        const auto tokens = tokenizeFormula(span.formula);
        if (!tokens)
            continue;
        for (const FormulaToken& t : *tokens)
            QVERIFY2(!isOperator(t, QStringLiteral("x")), qPrintable(span.formula));
    }
}

void TestHelpText::numbersKeepTheirUnits()
{
    // "3 Grad unter null" must not break after the 3: a number or formula
    // and the word it counts are joined with &nbsp;.
    QString prose = text_.mid(text_.indexOf(QStringLiteral("<body>")));
    const QList<PictureSpan> pictures = pictureSpans(prose);
    for (auto it = pictures.crbegin(); it != pictures.crend(); ++it)
        prose.remove(it->start, it->length);
    const QList<FormulaSpan> formulas = formulaSpans(prose);
    for (auto it = formulas.crbegin(); it != formulas.crend(); ++it)
        prose.replace(it->start, it->length, QStringLiteral("1"));
    static const QRegularExpression broken(
        QStringLiteral(R"(\d[ \t\r\n]+(Grad|Schritte|Schritten|Stücke|Teile|Teilen)\b)"));
    QStringList faults;
    for (auto it = broken.globalMatch(visibleText(prose)); it.hasNext();)
        faults << it.next().captured(0).simplified();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestHelpText::termsHaveOneSpelling_data()
{
    QTest::addColumn<QString>("allowed");   // must occur in the file
    QTest::addColumn<QString>("forbidden"); // must not occur where checked
    QTest::addColumn<bool>("pupilsOnly");   // checked only outside the teachers' part

    QTest::newRow("the drill's name") << "„Vermischtes“" << "[Vv]ermischte Aufgaben|[Gg]emischte Aufgaben?"
                                      << false;
    QTest::newRow("term counts") << "2 bis 5" << "zwei bis fünf" << false;
    QTest::newRow("reciprocal") << "Kehrwert" << "Kehrbruch" << false;
    QTest::newRow("division sign") << "Geteiltzeichen" << "Divisionszeichen|Geteilt-Zeichen|Teilungszeichen"
                                   << false;
    QTest::newRow("exercise window") << "Übungsfenster" << "Aufgabenfenster|Übungs-Fenster" << false;
    QTest::newRow("factorisation window") << "„Zerlegung in Primfaktoren“" << "Primfaktorzerlegung" << false;
    // Pupils know the panel by its link, not as advertising.
    QTest::newRow("promotion panel") << "Homepage-Fenster" << "Werbefenster|Werbepanel|Werbefläche|Reklame" << false;
    QTest::newRow("tab key") << "Tab-Taste" << "Tabulatortaste|Tabtaste|TAB-Taste" << false;
    QTest::newRow("minus sign") << "Minuszeichen" << "Minus-Zeichen" << false;
    // Negative numbers are taught: the line runs both ways from 0.
    QTest::newRow("number line") << "Zahlengerade" << "Zahlenstrahl" << false;
    QTest::newRow("improper fraction") << "unechte[rn]? Br" << "unechte Brüche, also größer als 1" << false;
    QTest::newRow("how to avoid a mistake") << "So vermeidest du den Fehler:" << "So vermeidest du ihn" << false;
    QTest::newRow("teachers' part") << "Für Lehrkräfte und Eltern" << "Lehrer und Eltern|Lehrerinnen" << false;
    // A line must not begin with "…": it keeps to its word.
    QTest::newRow("ellipsis") << "\\x{00a0}…" << "[ \\t\\n]…" << false;
    // One form of the imperative throughout: with -e, but "nimm", "lies".
    QTest::newRow("imperatives")
        << "Tippe"
        << "\\b([Kk]lick|[Dd]rück|[Ss]pring|[Ll]eg|[Mm]erk|[Ss]uch|[Ss]chreib|[Vv]ersuch|[Vv]erlass|[Ww]ähl"
           "|[Pp]rüf|[Kk]ürz|[Zz]ähl|[Pp]robier|[Ss]tell|[Ss]etz|tipp)\\b"
        << false;
    // How the generator works is told to adults, apart from the pupils' pages.
    QTest::newRow("generator") << "Malkette" << "Malkette|gemeinsamen Nenner|geraden Nachbarzahl" << true;
}

void TestHelpText::termsHaveOneSpelling()
{
    QFETCH(QString, allowed);
    QFETCH(QString, forbidden);
    QFETCH(bool, pupilsOnly);
    constexpr auto opts = QRegularExpression::UseUnicodePropertiesOption;
    const QRegularExpression allowedRe(allowed, opts);
    const QRegularExpression forbiddenRe(forbidden, opts);
    QVERIFY(allowedRe.isValid() && forbiddenRe.isValid());
    QVERIFY2(visibleText(text_).contains(allowedRe), qPrintable(allowed));
    for (const Section& section : sections(text_)) {
        if (pupilsOnly && section.id == kTeachersPage)
            continue;
        const QString shown = visibleText(section.body);
        const auto m = forbiddenRe.match(shown);
        QVERIFY2(!m.hasMatch(), qPrintable(section.id + QStringLiteral(": ")
                                           + shown.mid(std::max<qsizetype>(0, m.capturedStart() - 30), 70)
                                                 .simplified()));
    }
}

void TestHelpText::pagesComeInTheOrderOfTheContents()
{
    // The file reads from front to back as the contents page lists it:
    // first what every drill needs (reducing, expanding, mixed and negative
    // numbers), then the drills, the teachers' part last.
    static const QRegularExpression linkRe(QStringLiteral("href=\"#([^\"]+)\""));
    QStringList listed;
    for (auto it = linkRe.globalMatch(document_.pageHtml(document_.contentsPage())); it.hasNext();) {
        const QString id = it.next().captured(1);
        if (!listed.contains(id))
            listed << id;
    }
    QStringList order;
    for (const Section& section : sections(text_))
        order << section.id;
    QCOMPARE(order.takeFirst(), document_.contentsPage());
    QCOMPARE(listed, order);

    for (const QString& basic : {QStringLiteral("kuerzen"), QStringLiteral("gemischt"), QStringLiteral("negativ")}) {
        for (const QString& drill : kDrillPages)
            QVERIFY2(order.indexOf(basic) >= 0 && order.indexOf(basic) < order.indexOf(drill),
                     qPrintable(basic + QStringLiteral(" after ") + drill));
    }
    QCOMPARE(order.last(), kTeachersPage);
    QCOMPARE(document_.pageTitle(kTeachersPage), QStringLiteral("Für Lehrkräfte und Eltern"));
}

void TestHelpText::workedExamplesGrowInSize()
{
    // On a drill page the worked examples go from fewer terms to more.
    for (const QString& id : kDrillPages) {
        int before = 0;
        int examples = 0;
        for (const Box& box : boxesOf(bodyOf(text_, id))) {
            const QList<FormulaSpan> formulas = formulaSpans(box.html);
            if (box.kind != QStringLiteral("beispiel") || formulas.isEmpty())
                continue;
            const int terms = termsOf(formulas.first().formula);
            QVERIFY2(terms >= std::max(before, 1), qPrintable(id + QStringLiteral(": ") + formulas.first().formula));
            before = terms;
            ++examples;
        }
        QVERIFY2(id == QStringLiteral("test_add") || examples > 1, qPrintable(id));
    }
}

void TestHelpText::pagesDrawEveryFractionAndKeepTheirLinks()
{
    static const QRegularExpression linkRe(QStringLiteral("href=\"([^\"]*)\""));
    HelpController controller;
    HelpWindow window;
    window.present(document_, controller.handle({kHelpFile, kContents, {}}));
    for (const Section& section : sections(text_)) {
        window.showPage(section.id);
        QCOMPARE(window.currentPage(), section.id);
        const QString shown = window.browser()->toPlainText();
        // One drawn object per fraction, mixed number, picture and
        // parenthesis around a fraction, none left as text.
        QCOMPARE(shown.count(QChar::ObjectReplacementCharacter),
                 fractionsIn(section.body) + pictureSpans(section.body).size() + tallParenthesesIn(section.body));
        QVERIFY2(!shown.contains(QStringLiteral("bruch:")), qPrintable(section.id));

        // Links survive the drawing of formulas and lead to pages.
        const QString html = window.browser()->toHtml();
        int links = 0;
        for (auto it = linkRe.globalMatch(html); it.hasNext(); ++links) {
            const QString link = it.next().captured(1);
            QVERIFY2(link.startsWith(QLatin1Char('#')) && document_.hasPage(link.mid(1)),
                     qPrintable(section.id + QStringLiteral(": ") + link));
        }
        QCOMPARE(links, int(section.body.count(QStringLiteral("<a href="))));
    }
}

void TestHelpText::picturesShowTheirAmounts()
{
    // The pictures teach what they are drawn for: for bars and circles, each
    // row coloured as its fraction says ("3/4": 3 of 4 parts; "2 1/3": 7 of
    // 9 thirds, in three bars), rows written "=" of equal value; on a number
    // line every point on its tick. Read from the SVG that browsers show,
    // which must be the one the viewer's shapes make, and its text for
    // screen readers the viewer's too.
    const QList<PictureSpan> pictures = pictureSpans(text_);
    QVERIFY(!pictures.isEmpty());
    QStringList faults;
    QSet<Picture::Kind> kinds;
    for (const PictureSpan& span : pictures) {
        const QString where = span.description + QStringLiteral(": ");
        const auto picture = parsePicture(span.description);
        if (!picture) {
            faults << where + QStringLiteral("not read");
            continue;
        }
        kinds.insert(picture->kind);
        if (span.content.trimmed() != pictureSvg(*picture))
            faults << where + QStringLiteral("SVG is not the viewer's picture (run zelmo-help-pictures)");
        if (span.label != pictureText(*picture))
            faults << where + QStringLiteral("aria-label is not the viewer's text (run zelmo-help-pictures)");

        if (picture->kind == Picture::NumberLine) {
            const QList<double> ticks = svgCoordinates(span.content, QStringLiteral("strich"), QStringLiteral("x1"));
            const qsizetype wanted = qsizetype(picture->to - picture->from) * picture->steps + 1;
            if (ticks.size() != wanted) {
                faults << where + QStringLiteral("%1 ticks, %2 wanted").arg(ticks.size()).arg(wanted);
                continue;
            }
            QList<PictureValue> marked = picture->points;
            if (picture->jump)
                marked << picture->jump->first << picture->jump->second;
            const QList<double> dots = svgCoordinates(span.content, QStringLiteral("punkt"), QStringLiteral("cx"));
            for (const PictureValue& value : marked) {
                const Chain chain = readChain(value.written, std::nullopt);
                if (!chain.error.isEmpty()) {
                    faults << where + value.written + QStringLiteral(" ") + chain.error;
                    continue;
                }
                const Rational step = (chain.sides.first() - Rational{picture->from, 1}) * Rational{picture->steps, 1};
                if (step.den != 1 || step.num < 0 || step.num >= ticks.size()
                    || !dots.contains(ticks[qsizetype(step.num)]))
                    faults << where + QStringLiteral("no point at ") + value.written;
            }
            continue;
        }

        const QString rows = span.description.section(QLatin1Char(' '), 1);
        QList<SvgRow> shown = svgRows(span.content);
        for (const QString& group : rows.split(QLatin1Char(';'))) {
            std::optional<Rational> first;
            for (QString written : group.split(QLatin1Char('='))) {
                written = written.trimmed();
                const Chain chain = readChain(written, std::nullopt);
                const auto denominator = writtenDenominator(written);
                if (!chain.error.isEmpty() || !denominator || shown.isEmpty()) {
                    faults << where + written + QStringLiteral(" not shown as a row");
                    continue;
                }
                const Rational value = chain.sides.first();
                if (first && !(*first == value))
                    faults << where + written + QStringLiteral(" is not ") + first->text();
                first = first ? first : value;
                const SvgRow row = shown.takeFirst();
                const Rational coloured = value * Rational{*denominator, 1};
                const std::int64_t bars = std::max<std::int64_t>(1, (value.num + value.den - 1) / value.den);
                if (coloured.den != 1 || row.coloured != coloured.num || row.parts != bars * *denominator)
                    faults << where + written
                                  + QStringLiteral(": %1 of %2 parts coloured").arg(row.coloured).arg(row.parts);
                // What a screen reader hears names the same parts.
                const QString heard = bars == 1
                                          ? QStringLiteral("%1 von %2 Teilen gefärbt (%3)")
                                                .arg(coloured.num).arg(*denominator).arg(written)
                                          : QStringLiteral("%1 Teile gefärbt (%2)").arg(coloured.num).arg(written);
                if (!span.label.contains(heard))
                    faults << where + QStringLiteral("label does not say ") + heard;
            }
        }
        if (!shown.isEmpty())
            faults << where + QStringLiteral("%1 rows more than written").arg(shown.size());
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // Bars, circles and number lines are all in use.
    QCOMPARE(kinds.size(), 3);
}

void TestHelpText::picturesAreReadOut()
{
    // A screen reader in the viewer gets each picture's text where it stands.
    HelpController controller;
    HelpWindow window;
    window.present(document_, controller.handle({kHelpFile, kContents, {}}));
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(window.browser());
    QVERIFY(page && page->textInterface());
    QStringList faults;
    for (const Section& section : sections(text_)) {
        window.showPage(section.id);
        const QString read = page->textInterface()->text(0, page->textInterface()->characterCount());
        for (const PictureSpan& span : pictureSpans(section.body)) {
            if (!read.contains(QStringLiteral("Bild: ") + span.label))
                faults << section.id + QStringLiteral(": ") + span.label;
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestHelpText::pagesAreLaidOutToTheEnd()
{
    // A long page whose lists get their marks after the first layout once
    // kept the text below them unlaid: it took no room and was never drawn.
    HelpController controller;
    HelpWindow window;
    window.present(document_, controller.handle({kHelpFile, kContents, {}}));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList faults;
    for (const Section& section : sections(text_)) {
        window.showPage(section.id);
        const QTextDocument* page = window.browser()->document();
        for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
            if (!block.text().trimmed().isEmpty() && page->documentLayout()->blockBoundingRect(block).isEmpty())
                faults << section.id + QStringLiteral(": ") + block.text().left(40);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestHelpText::fractionsReadAsText()
{
    HelpController controller;
    HelpWindow window;
    window.present(document_, controller.handle({kHelpFile, kCommand, "JumpID(\"\",\"vorb_add\")"}));
    QCOMPARE(window.currentPage(), QStringLiteral("vorb_add"));
    window.browser()->selectAll();
    window.browser()->copy();
    const QString copied = QApplication::clipboard()->text();
    QVERIFY2(copied.contains(QStringLiteral("1/2 + 1/3 − 3/4")), qPrintable(copied.left(300)));
    QVERIFY(copied.contains(QStringLiteral("= (12 + 1 − 16 − 3)/8")));
    QVERIFY(!copied.contains(QChar::ObjectReplacementCharacter));

    // A screen reader reads the same, and its offsets lead to the right
    // places of the page: selecting "1/2" selects the one drawn fraction.
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(window.browser());
    QVERIFY(page);
    QAccessibleTextInterface* text = page->textInterface();
    QVERIFY(text);
    const QString read = text->text(0, text->characterCount());
    QCOMPARE(read, page->text(QAccessible::Value));
    QVERIFY(!read.contains(QChar::ObjectReplacementCharacter));
    const int at = int(read.indexOf(QStringLiteral("1/2 + 1/3 − 3/4")));
    QVERIFY(at >= 0);
    text->setSelection(0, at, at + 3);
    QCOMPARE(window.browser()->textCursor().selectedText().remove(QChar(0x2060)), // word joiners
             QString(QChar::ObjectReplacementCharacter));
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(start, at);
    QCOMPARE(end, at + 3);
    text->setCursorPosition(at + 7); // inside "1/3": to the end of that fraction
    QCOMPARE(text->cursorPosition(), at + 9);
}

void TestHelpText::formulasKeepToOneLine()
{
    // The layout may break a line after any drawn fraction, even inside a
    // formula marked not to wrap. In the window as it first opens no
    // formula is cut in two: a long one stands on a line of its own.
    // That holds for the fonts the pages were set in; a rig that draws with
    // stand-in fonts (Wine) says nothing about it.
    if (qEnvironmentVariableIsSet("ZELMO_STAND_IN_FONTS"))
        QSKIP("drawn with stand-in fonts");
    HelpController controller;
    HelpWindow window;
    window.present(document_, controller.handle({kHelpFile, kContents, {}}));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(window.browser());
    QVERIFY(page && page->textInterface());
    QAccessibleTextInterface* text = page->textInterface();
    QStringList faults;
    for (const Section& section : sections(text_)) {
        window.showPage(section.id);
        const QString read = text->text(0, text->characterCount());
        qsizetype from = 0;
        for (const FormulaSpan& span : formulaSpans(section.body)) {
            if (!tokenizeFormula(span.formula))
                continue; // reported by everyCalculationIsRight
            const qsizetype at = read.indexOf(span.formula, from);
            if (at < 0) {
                faults << section.id + QStringLiteral(": ") + span.formula + QStringLiteral(" not found");
                continue;
            }
            from = at + span.formula.size();
            text->setSelection(0, int(at), int(from));
            const QTextCursor cursor = window.browser()->textCursor();
            const QTextBlock block = window.browser()->document()->findBlock(cursor.selectionStart());
            const QTextLayout* layout = block.layout();
            const int first = layout->lineForTextPosition(cursor.selectionStart() - block.position()).lineNumber();
            // The last character of the formula, not the position after it.
            const int last = layout->lineForTextPosition(cursor.selectionEnd() - 1 - block.position()).lineNumber();
            if (cursor.selectionEnd() > block.position() + block.length() || first != last)
                faults << section.id + QStringLiteral(": ") + span.formula;
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestHelpText::escapeClosesTheViewer()
{
    HelpController controller;
    HelpWindow window;
    window.present(document_, controller.handle({kHelpFile, kContents, {}}));
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // From the page itself and from a button alike.
    window.browser()->setFocus();
    QTest::keyClick(window.browser(), Qt::Key_Escape);
    QVERIFY(!window.isVisible());

    window.present(document_, controller.handle({kHelpFile, kContext, QStringLiteral("5")}));
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget* button = window.findChild<QPushButton*>();
    QVERIFY(button);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestHelpText)
#include "test_help_text.moc"
