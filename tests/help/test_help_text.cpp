// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The help file as a pupil reads it: every calculation in it is recomputed
// with exact fractions, every answer it tells the pupil to type is the one
// the exercise window accepts, every score it quotes is the one the window
// shows, and the viewer draws every fraction stacked, gives it to screen
// readers and copies as "3/4", and closes on Esc.
#include "help/helpdocument.h"
#include "help/helpformula.h"
#include "help/helpwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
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

} // namespace

class TestHelpText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void notationIsRead_data();
    void notationIsRead();

    void everyCalculationIsRight();
    void typedAnswersAreTheAcceptedOnes();
    void scoresAreRoundedAsTheWindowRoundsThem();
    void fractionsInTheTextAreMarkedUp();
    void mistakesPageIsLinked();

    void pagesDrawEveryFractionAndKeepTheirLinks();
    void fractionsReadAsText();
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

void TestHelpText::typedAnswersAreTheAcceptedOnes()
{
    // Each box and each table row that says what to type holds the exercise
    // (or the solution) as its first formula. What it says to type must be
    // the reduced fraction, the sign on top, the denominator left empty only
    // for a whole number; worked examples must end in that value, too.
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

        bool okUpper = false;
        bool okLower = true;
        const qint64 top = upper.first().toLongLong(&okUpper);
        const qint64 bottom = lower.first().isEmpty() ? 1 : lower.first().toLongLong(&okLower);
        const QString where = formulas.first().formula + QStringLiteral(" → ") + upper.first()
                              + QStringLiteral(" | ") + lower.first();
        if (!okUpper || !okLower || bottom <= 0 || std::gcd(top, bottom) != 1
            || !(Rational{top, bottom} == value))
            faults << where + QStringLiteral(": the window wants ") + value.text();
        if (lower.first().isEmpty() && value.den != 1)
            faults << where + QStringLiteral(": only a whole number leaves the lower field empty");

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
    // The status bar rounds an exact half to the even neighbour.
    static const QRegularExpression scoreRe(QStringLiteral(R"(^(\d+) von (\d+) gleich (\d+)%$)"));
    const QStringList scores = spansOf(text_, QStringLiteral("statistik"));
    QVERIFY(!scores.isEmpty());
    for (const QString& score : scores) {
        const auto m = scoreRe.match(score);
        QVERIFY2(m.hasMatch(), qPrintable(score));
        const qint64 right = m.captured(1).toLongLong();
        const qint64 total = m.captured(2).toLongLong();
        QVERIFY2(total > 0 && right <= total, qPrintable(score));
        // 100 · right / total = q + r / total
        const qint64 q = 100 * right / total;
        const qint64 r = 100 * right % total;
        qint64 rounded = q;
        if (2 * r > total || (2 * r == total && q % 2 == 1))
            rounded = q + 1;
        QVERIFY2(m.captured(3).toLongLong() == rounded,
                 qPrintable(score + QStringLiteral(": the window shows %1%").arg(rounded)));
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
        // One drawn object per fraction and mixed number, none left as text.
        QCOMPARE(shown.count(QChar::ObjectReplacementCharacter), fractionsIn(section.body));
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
