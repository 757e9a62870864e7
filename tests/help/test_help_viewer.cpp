// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The help viewer without its socket: the shipped help file, the handling of
// each kind of request, the wire format, the window's navigation and how it
// sets formulas and list marks.
#include "help/helpcontroller.h"
#include "help/helpdocument.h"
#include "help/helpformula.h"
#include "help/helppicture.h"
#include "help/helpprotocol.h"
#include "help/helpwindow.h"

#include <QAccessible>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <numbers>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace zelmohelp;

Q_DECLARE_METATYPE(zelmohelp::Request)
Q_DECLARE_METATYPE(zelmohelp::LoadError)

namespace {

const QString kHelpFile = QStringLiteral(ZELMO_HELP_FILE);
const QStringList kTopics = {
    QStringLiteral("hilfe_allg"), QStringLiteral("Primfaktoren"), QStringLiteral("vorb_add"),
    QStringLiteral("vorb_mul"),   QStringLiteral("vorb_gem"),     QStringLiteral("test_add"),
};

Request contentsOf(const QString& file)
{
    return {file, kContents, {}};
}

Request contextOf(const QString& file, const QString& number)
{
    return {file, kContext, number};
}

Request jumpTo(const QString& file, const QString& topic)
{
    return {file, kCommand, QStringLiteral("JumpID(\"\",\"%1\")").arg(topic)};
}

QString readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList linksIn(const QString& html)
{
    static const QRegularExpression re(QStringLiteral("href=\"([^\"]*)\""));
    QStringList links;
    for (auto it = re.globalMatch(html); it.hasNext();)
        links << it.next().captured(1);
    return links;
}

// A screen reader's copy of a page's text, after a change it was told; a
// note instead when what the change says it removes is not what stood there.
QString replay(QString text, QAccessibleEvent* event)
{
    const auto change = [&text](int at, const QString& removed, const QString& inserted) {
        if (text.mid(at, removed.size()) != removed)
            return QStringLiteral("removed \"%1\", but \"%2\" stood there").arg(removed, text.mid(at, removed.size()));
        return text.remove(at, removed.size()).insert(at, inserted);
    };
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        return change(e->changePosition(), {}, e->textInserted());
    }
    case QAccessible::TextRemoved: {
        const auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        return change(e->changePosition(), e->textRemoved(), {});
    }
    case QAccessible::TextUpdated: {
        const auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        return change(e->changePosition(), e->textRemoved(), e->textInserted());
    }
    default:
        return text;
    }
}

// What Qt's text control reports when the whole page is replaced: positions
// in the document, the new text with an object character per fraction,
// blanks for the old text.
QAccessibleTextUpdateEvent pageReplaced(QTextBrowser* browser, int oldLength)
{
    QTextCursor all(browser->document());
    all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    return QAccessibleTextUpdateEvent(browser, 0, QString(oldLength, QLatin1Char(' ')), all.selectedText());
}

// What a page shows, as pixels: dark ink on the light page. The viewer's
// typesetting is judged on these, as a reader sees it, at whatever scale
// the test runs (QT_SCALE_FACTOR).
struct Ink {
    QImage image;
    qreal scale = 1; // device pixels per logical pixel

    bool at(int x, int y) const { return qGray(image.pixel(x, y)) < 160; }

    // Runs of neighbouring columns that hold ink, each with the rows its ink
    // covers, from left to right.
    QList<QRect> clusters() const
    {
        QList<QRect> list;
        std::optional<QRect> open;
        for (int x = 0; x < image.width(); ++x) {
            int top = -1;
            int bottom = -1;
            for (int y = 0; y < image.height(); ++y) {
                if (at(x, y)) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
            }
            if (top < 0) {
                if (open)
                    list << *open;
                open.reset();
                continue;
            }
            const QRect column(x, top, 1, bottom - top + 1);
            open = open ? open->united(column) : column;
        }
        if (open)
            list << *open;
        return list;
    }
    // The rows of `area` that hold ink.
    QList<int> rows(const QRect& area) const
    {
        QList<int> list;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (at(x, y)) {
                    list << y;
                    break;
                }
            }
        }
        return list;
    }
    int inkIn(int y, int left, int right) const
    {
        int n = 0;
        for (int x = left; x <= right; ++x)
            n += at(x, y);
        return n;
    }
};

Ink inkOf(HelpWindow& window)
{
    QWidget* page = window.browser()->viewport();
    const QPixmap pixels = page->grab();
    return {pixels.toImage().convertToFormat(QImage::Format_RGB32), pixels.devicePixelRatio()};
}

// A help file of one page, "a", with this body.
QByteArray onePage(const QByteArray& body)
{
    return "<meta name=\"zelmo-contents\" content=\"a\"><section id=\"a\"><h1>A</h1>" + body
           + "</section>";
}

QByteArray nestedTables(int depth, const QByteArray& open = "<table><tr><td>",
                        const QByteArray& close = "</td></tr></table>")
{
    return open.repeated(depth) + "x" + close.repeated(depth);
}

// Tokens as text, one blank between two: "( 1/2 + 1/3 ) · 6".
QString spelled(const QList<FormulaToken>& tokens)
{
    QStringList parts;
    for (const FormulaToken& t : tokens) {
        switch (t.kind) {
        case FormulaToken::Fraction:
            parts << fractionText(t.numerator, t.denominator);
            break;
        case FormulaToken::Mixed:
            parts << t.text + QLatin1Char(' ') + fractionText(t.numerator, t.denominator);
            break;
        default:
            parts << t.text;
        }
    }
    return parts.join(QLatin1Char(' '));
}

int tallest(const QList<QRect>& clusters)
{
    int index = -1;
    for (int k = 0; k < clusters.size(); ++k) {
        if (index < 0 || clusters[k].height() > clusters[index].height())
            index = k;
    }
    return index;
}

} // namespace

class TestHelpViewer : public QObject {
    Q_OBJECT

private slots:
    void helpFileIsComplete();
    void contentsReachesEveryPage();

    void contents();
    void topics_data();
    void topics();
    void contexts_data();
    void contexts();
    void notFound_data();
    void notFound();
    void quit();
    void unreadableFile_data();
    void unreadableFile();
    void loadErrors_data();
    void loadErrors();
    void malformedCommand_data();
    void malformedCommand();
    void pagesAsWritten_data();
    void pagesAsWritten();
    void groupedParts_data();
    void groupedParts();

    void contextEntriesThatDoNotParseAreSkipped();

    void requestRoundTrip_data();
    void requestRoundTrip();
    void malformedRequest_data();
    void malformedRequest();
    void fileNamesTravelAsTheirBytes_data();
    void fileNamesTravelAsTheirBytes();

    void windowHistory();
    void windowHistoryIsBounded();
    void windowNoteAndLinks();
    void screenReaderOffsetsAreInTheTextItReads();
    void formulasAreTypesetForReading();
    void pictureMarkup_data();
    void pictureMarkup();
    void picturesArePaintedAsDescribed_data();
    void picturesArePaintedAsDescribed();
};


void TestHelpViewer::helpFileIsComplete()
{
    HelpDocument doc;
    QVERIFY(doc.load(kHelpFile));
    QCOMPARE(doc.title(), QStringLiteral("Zelmo – Hilfe"));
    for (const QString& topic : kTopics)
        QVERIFY2(doc.hasPage(topic), qPrintable(topic));
    for (int n = 1; n <= 7; ++n)
        QVERIFY2(doc.pageForContext(n).has_value(), qPrintable(QString::number(n)));

    // Every page has a heading, and every link leads to a page of the file.
    const QString text = readAll(kHelpFile);
    for (const QString& link : linksIn(text)) {
        QVERIFY2(link.startsWith(QLatin1Char('#')), qPrintable(link));
        QVERIFY2(doc.hasPage(link.mid(1)), qPrintable(link));
    }
    for (const QString& page : doc.pages())
        QVERIFY2(!doc.pageTitle(page).isEmpty(), qPrintable(page));
    // Read as UTF-8, umlauts and the sharp s survive.
    QCOMPARE(doc.pageTitle(QStringLiteral("kuerzen")), QStringLiteral("Kürzen und Erweitern"));
    QCOMPARE(doc.pageTitle(QStringLiteral("Primfaktoren")),
             QStringLiteral("Zerlegung in Primfaktoren"));
}

void TestHelpViewer::contentsReachesEveryPage()
{
    HelpDocument doc;
    QVERIFY(doc.load(kHelpFile));
    // The contents page links every page directly.
    const QStringList links = linksIn(doc.pageHtml(doc.contentsPage()));
    for (const QString& page : doc.pages()) {
        if (page != doc.contentsPage())
            QVERIFY2(links.contains(QLatin1Char('#') + page), qPrintable(page));
    }
}

void TestHelpViewer::contents()
{
    HelpController controller;
    const HelpOutcome outcome = controller.handle(contentsOf(kHelpFile));
    QVERIFY(outcome.accepted);
    QVERIFY(!outcome.quit);
    QCOMPARE(outcome.page, QStringLiteral("inhalt"));
    QVERIFY(outcome.note.isEmpty());
    QVERIFY(controller.document().pageHtml(outcome.page).contains(QStringLiteral("Zelmo – Hilfe")));
}

void TestHelpViewer::topics_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("heading");
    QTest::newRow("hilfe_allg") << "hilfe_allg" << "hilfe_allg" << "Das Hauptmenü";
    QTest::newRow("Primfaktoren") << "Primfaktoren" << "Primfaktoren" << "Zerlegung in Primfaktoren";
    QTest::newRow("vorb_add") << "vorb_add" << "vorb_add" << "Addition und Subtraktion";
    QTest::newRow("vorb_mul") << "vorb_mul" << "vorb_mul" << "Multiplikation und Division";
    QTest::newRow("vorb_gem") << "vorb_gem" << "vorb_gem" << "Vermischtes";
    QTest::newRow("test_add") << "test_add" << "test_add" << "Das Übungsfenster";
    // Topic names ignore letter case, as they always did.
    QTest::newRow("other case") << "PRIMFAKTOREN" << "Primfaktoren" << "Zerlegung in Primfaktoren";
}

void TestHelpViewer::topics()
{
    QFETCH(QString, topic);
    QFETCH(QString, page);
    QFETCH(QString, heading);
    HelpController controller;
    const HelpOutcome outcome = controller.handle(jumpTo(kHelpFile, topic));
    QVERIFY(outcome.accepted);
    QCOMPARE(outcome.page, page);
    QVERIFY(outcome.note.isEmpty());
    QCOMPARE(controller.document().pageTitle(outcome.page), heading);
}

void TestHelpViewer::contexts_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("page");
    QTest::newRow("1 main menu") << "1" << "hilfe_allg";
    QTest::newRow("2 end button") << "2" << "ende";
    QTest::newRow("3 factorisation") << "3" << "Primfaktoren";
    QTest::newRow("4 options dialog") << "4" << "optionen";
    QTest::newRow("5 exercise window") << "5" << "test_add";
    QTest::newRow("6 multiplication drill") << "6" << "vorb_mul";
    QTest::newRow("7 mixed drill") << "7" << "vorb_gem";
}

void TestHelpViewer::contexts()
{
    QFETCH(QString, number);
    QFETCH(QString, page);
    HelpController controller;
    const HelpOutcome outcome = controller.handle(contextOf(kHelpFile, number));
    QVERIFY(outcome.accepted);
    QCOMPARE(outcome.page, page);
    QVERIFY(outcome.note.isEmpty());
}

void TestHelpViewer::notFound_data()
{
    QTest::addColumn<Request>("request");
    QTest::newRow("unknown topic") << jumpTo(kHelpFile, QStringLiteral("gibt_es_nicht"));
    QTest::newRow("empty topic") << jumpTo(kHelpFile, QString());
    QTest::newRow("context 0") << contextOf(kHelpFile, QStringLiteral("0"));
    QTest::newRow("context 8") << contextOf(kHelpFile, QStringLiteral("8"));
    QTest::newRow("context -1") << contextOf(kHelpFile, QStringLiteral("-1"));
}

void TestHelpViewer::notFound()
{
    QFETCH(Request, request);
    HelpController controller;
    const HelpOutcome outcome = controller.handle(request);
    // Never an empty window: the contents, with a word why.
    QVERIFY(outcome.accepted);
    QCOMPARE(outcome.page, QStringLiteral("inhalt"));
    QCOMPARE(outcome.note, QString::fromUtf8(kTopicNotFound));
}

void TestHelpViewer::quit()
{
    HelpController controller;
    const HelpOutcome outcome = controller.handle({kHelpFile, kQuit, {}});
    QVERIFY(outcome.accepted);
    QVERIFY(outcome.quit);
    QVERIFY(outcome.page.isEmpty());
}

void TestHelpViewer::unreadableFile_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not UTF-8") << QByteArray("<meta name=\"zelmo-contents\" content=\"a\">"
                                             "<section id=\"a\"><h1>Gr\xfc\xdf</h1></section>");
    QTest::newRow("no contents page") << QByteArray("<section id=\"a\"><h1>A</h1></section>");
    QTest::newRow("contents page missing")
        << QByteArray("<meta name=\"zelmo-contents\" content=\"b\"><section id=\"a\">A</section>");
}

void TestHelpViewer::unreadableFile()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("zelmo.hlp"));
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    HelpController controller;
    QVERIFY(!controller.handle(contentsOf(path)).accepted);
    QVERIFY(!controller.handle(contextOf(path, QStringLiteral("1"))).accepted);
    QVERIFY(!controller.handle(jumpTo(path, QStringLiteral("vorb_add"))).accepted);
    // Quitting needs no file.
    QVERIFY(controller.handle({path, kQuit, {}}).quit);
}

// What the viewer refuses to show, and why: only a regular file is read, and
// no more of it than the limit allows; a page over the limits of what it
// lays out refuses the file.
void TestHelpViewer::loadErrors_data()
{
    QTest::addColumn<QString>("path");       // "": a file in a fresh folder
    QTest::addColumn<QByteArray>("content"); // what that file holds; empty: none there
    QTest::addColumn<LoadError>("error");

    const QByteArray fine = onePage("<p>Text</p>");
    QTest::newRow("missing") << QString() << QByteArray() << LoadError::CannotOpen;
    QTest::newRow("folder") << QStringLiteral("folder") << QByteArray() << LoadError::NotAFile;
#ifdef Q_OS_UNIX
    QTest::newRow("endless device") << QStringLiteral("/dev/zero") << QByteArray() << LoadError::NotAFile;
    QTest::newRow("empty device") << QStringLiteral("/dev/null") << QByteArray() << LoadError::NotAFile;
    QTest::newRow("pipe without writer") << QStringLiteral("fifo") << QByteArray() << LoadError::NotAFile;
    // Reports a size of 0, yet has text: read, and found to be no help file.
    QTest::newRow("size not told") << QStringLiteral("/proc/self/status") << QByteArray() << LoadError::NotAHelpFile;
#endif
    QTest::newRow("at the size limit") << QString() << fine + QByteArray(kMaxFileSize - fine.size(), ' ')
                                       << LoadError::None;
    QTest::newRow("one byte over the size limit")
        << QString() << fine + QByteArray(kMaxFileSize - fine.size() + 1, ' ') << LoadError::TooLarge;
    QTest::newRow("not UTF-8") << QString() << onePage("Gr\xfc\xdf") << LoadError::NotUtf8;
    QTest::newRow("no contents page") << QString() << QByteArray("<section id=\"a\">A</section>")
                                      << LoadError::NotAHelpFile;
    QTest::newRow("tables at the depth limit") << QString() << onePage(nestedTables(kMaxTableDepth))
                                               << LoadError::None;
    QTest::newRow("tables too deep") << QString() << onePage(nestedTables(kMaxTableDepth + 1))
                                     << LoadError::TablesTooDeep;
    QTest::newRow("tables too deep, tags written loosely")
        << QString() << onePage(nestedTables(kMaxTableDepth + 1, "< TABLE border=\"1\"><tr><td>", "</td></tr></ table>"))
        << LoadError::TablesTooDeep;
    QTest::newRow("tables one after another") << QString()
                                              << onePage(nestedTables(kMaxTableDepth).repeated(20))
                                              << LoadError::None;
    QTest::newRow("elements at the depth limit") << QString() << onePage(QByteArray("<span>").repeated(kMaxNesting))
                                                 << LoadError::None;
    QTest::newRow("elements too deep") << QString() << onePage(QByteArray("<span>").repeated(kMaxNesting + 1))
                                       << LoadError::NestedTooDeep;
    QTest::newRow("paragraphs and items left open")
        << QString() << onePage("<ul>" + QByteArray("<li>x<br>").repeated(500) + "</ul>" + QByteArray("<p>y").repeated(500))
        << LoadError::None;
    QTest::newRow("page too long") << QString() << onePage(QByteArray(kMaxPageLength, 'x'))
                                   << LoadError::PageTooLong;
    QTest::newRow("style too long") << QString()
                                    << "<style>" + QByteArray(kMaxPageLength + 1, ' ') + "</style>" + fine
                                    << LoadError::StyleTooLong;
    const QByteArray half("<span class=\"formel\">1/2</span> ");
    QTest::newRow("fractions at the limit") << QString() << onePage(half.repeated(kMaxPageFractions))
                                            << LoadError::None;
    QTest::newRow("too many fractions") << QString() << onePage(half.repeated(kMaxPageFractions + 1))
                                        << LoadError::TooManyFractions;
    const QByteArray picture("<p><span class=\"bild\" data-bild=\"balken 1/2\" role=\"img\" aria-label=\"\">"
                             "</span></p>");
    QTest::newRow("pictures at the limit") << QString() << onePage(picture.repeated(kMaxPagePictures))
                                           << LoadError::None;
    QTest::newRow("too many pictures") << QString() << onePage(picture.repeated(kMaxPagePictures + 1))
                                       << LoadError::TooManyPictures;
}

void TestHelpViewer::loadErrors()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(LoadError, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("zelmo.hlp"));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }
    } else if (path == QLatin1String("folder")) {
        path = dir.path();
#ifdef Q_OS_UNIX
    } else if (path == QLatin1String("fifo")) {
        path = dir.filePath(QStringLiteral("zelmo.hlp"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    }

    HelpDocument doc;
    QCOMPARE(doc.load(path), error == LoadError::None);
    QCOMPARE(doc.error(), error);
    QCOMPARE(doc.isValid(), error == LoadError::None);
    if (error != LoadError::None)
        QVERIFY(!describe(error).isEmpty());
    // The outcome of a request tells the same.
    HelpController controller;
    const HelpOutcome outcome = controller.handle(contentsOf(path));
    QCOMPARE(outcome.accepted, error == LoadError::None);
    QCOMPARE(outcome.error, error);
}

void TestHelpViewer::malformedCommand_data()
{
    QTest::addColumn<Request>("request");
    QTest::newRow("other macro") << Request{kHelpFile, kCommand, "Contents()"};
    QTest::newRow("cut off") << Request{kHelpFile, kCommand, "JumpID(\"\",\"vorb_a"};
    QTest::newRow("one argument") << Request{kHelpFile, kCommand, "JumpID(\"vorb_add\")"};
    QTest::newRow("another file") << Request{kHelpFile, kCommand, "JumpID(\"andere.hlp\",\"vorb_add\")"};
    QTest::newRow("context not a number") << Request{kHelpFile, kContext, "vier"};
    QTest::newRow("unknown command") << Request{kHelpFile, 4, "0"};
}

void TestHelpViewer::malformedCommand()
{
    QFETCH(Request, request);
    HelpController controller;
    QVERIFY(!controller.handle(request).accepted);
}

void TestHelpViewer::contextEntriesThatDoNotParseAreSkipped()
{
    HelpDocument doc;
    QVERIFY(doc.parse(QStringLiteral(
        "<meta content=\"start\" name=\"zelmo-contents\">"
        "<meta name=\"zelmo-context\" content=\" 1 = a ; x=b; 3= ;4=fehlt;5=b\">"
        "<section id=\"start\"><h1>Inhalt</h1></section>"
        "<section id=\"a\"><h1>A</h1></section><section id=\"b\"><h1>B</h1></section>")));
    QCOMPARE(doc.contentsPage(), QStringLiteral("start"));
    QCOMPARE(doc.pageForContext(1), std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(doc.pageForContext(5), std::optional<QString>(QStringLiteral("b")));
    QVERIFY(!doc.pageForContext(3).has_value());
    QVERIFY(!doc.pageForContext(4).has_value()); // names a page that is not there
}

// The file is read tag by tag: letter case, blanks and neighbouring names
// as they may be written, and what is left open is no page.
void TestHelpViewer::pagesAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("firstTitle");

    const QString contents = QStringLiteral("<meta name=\"zelmo-contents\" content=\"a\">");
    QTest::newRow("capitals") << QStringLiteral("<META CONTENT=\"a\" NAME=\"zelmo-contents\"><SECTION ID=\"a\">"
                                                "<H1 class=\"k\">Gro&szlig; &amp; <b>klein</b></H1></SECTION>")
                              << QStringList{QStringLiteral("a")} << QStringLiteral("Gro&szlig; & klein");
    QTest::newRow("blanks before the end of a closing tag")
        << contents + QStringLiteral("<section id=\"a\"><h1>A</h1></section \n><section id=\"b\">B</section\t>")
        << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QStringLiteral("A");
    QTest::newRow("a longer name is no page")
        << contents + QStringLiteral("<sections id=\"x\">X</sections><section id=\"a\"><h1x>X</h1x><h1>A</h1></section>")
        << QStringList{QStringLiteral("a")} << QStringLiteral("A");
    QTest::newRow("an attribute name ending in id")
        << contents + QStringLiteral("<section data-id=\"x\" id=\"a\"><h1>A</h1></section>")
        << QStringList{QStringLiteral("a")} << QStringLiteral("A");
    QTest::newRow("the first page of an id counts")
        << contents + QStringLiteral("<section id=\"a\"><h1>A</h1></section><section id=\"a\"><h1>B</h1></section>")
        << QStringList{QStringLiteral("a")} << QStringLiteral("A");
    QTest::newRow("pages left open")
        << contents + QStringLiteral("<section id=\"a\"><h1>A</h1></section>")
               + QStringLiteral("<section id=\"o\"><h1>O</h1><meta name=\"x\" <span class=\"formel\">").repeated(5000)
        << QStringList{QStringLiteral("a")} << QStringLiteral("A");
}

void TestHelpViewer::pagesAsWritten()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pages);
    QFETCH(QString, firstTitle);
    HelpDocument doc;
    QVERIFY(doc.parse(text));
    QCOMPARE(doc.pages(), pages);
    QCOMPARE(doc.contentsPage(), QStringLiteral("a"));
    QCOMPARE(doc.pageTitle(pages.first()), firstTitle);
}

// Parentheses in a formula: which group a fraction's part, which stand as
// written, and which are not closed.
void TestHelpViewer::groupedParts_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("tokens"); // spelled(); empty: not the notation

    QTest::newRow("groups within groups")
        << QStringLiteral("((1 + 2) · 3)/(4 · (5 − 1))") << QStringLiteral("((1 + 2) · 3)/(4 · (5 − 1))");
    QTest::newRow("parentheses around fractions")
        << QStringLiteral("(1/2 + 1/3) · 6") << QStringLiteral("( 1/2 + 1/3 ) · 6");
    QTest::newRow("a group that is not closed") << QStringLiteral("(1 + 2/3") << QString();
    QTest::newRow("closed before it is opened") << QStringLiteral("1/2) + (3/4") << QString();
    const qsizetype deepest = (kMaxFormulaLength - 1) / 2;
    QTest::newRow("deep, at the length limit")
        << QString(deepest, QLatin1Char('(')) + QLatin1Char('1') + QString(deepest, QLatin1Char(')'))
        << QStringLiteral("( ").repeated(deepest) + QLatin1Char('1') + QStringLiteral(" )").repeated(deepest);
    QTest::newRow("over the length limit")
        << QString(deepest + 1, QLatin1Char('(')) + QLatin1Char('1') + QString(deepest + 1, QLatin1Char(')'))
        << QString();
}

void TestHelpViewer::groupedParts()
{
    QFETCH(QString, formula);
    QFETCH(QString, tokens);
    const auto result = tokenizeFormula(formula);
    QCOMPARE(result.has_value(), !tokens.isEmpty());
    if (result)
        QCOMPARE(spelled(*result), tokens);
}

void TestHelpViewer::requestRoundTrip_data()
{
    QTest::addColumn<Request>("request");
    QTest::newRow("jump") << Request{"/opt/zelmo/zelmo.hlp", kCommand, "JumpID(\"\",\"vorb_add\")"};
    QTest::newRow("odd path") << Request{"/tmp/a b%0A\nÜbung/Zelmo.hlp", kContents, ""};
    QTest::newRow("context") << Request{"/x/zelmo.hlp", kContext, "-7"};
}

void TestHelpViewer::requestRoundTrip()
{
    QFETCH(Request, request);
    const QByteArray bytes = encodeRequest(request);
    QVERIFY(requestComplete(bytes));
    QVERIFY(!requestComplete(bytes.chopped(1)));
    const auto decoded = decodeRequest(bytes);
    QVERIFY(decoded.has_value());
    QCOMPARE(*decoded, request);
}

void TestHelpViewer::malformedRequest_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("wrong greeting") << QByteArray("hallo\n/x.hlp\n3\n\n");
    QTest::newRow("too few lines") << QByteArray("zelmo-help/1\n/x.hlp\n3\n");
    QTest::newRow("too many lines") << QByteArray("zelmo-help/1\n/x.hlp\n3\n\n\n");
    QTest::newRow("command not a number") << QByteArray("zelmo-help/1\n/x.hlp\ndrei\n\n");
    QTest::newRow("too large")
        << QByteArray("zelmo-help/1\n/x.hlp\n258\n" + QByteArray(kMaxRequestSize, 'a') + "\n");
}

void TestHelpViewer::malformedRequest()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!decodeRequest(bytes).has_value());
}

// A POSIX file name is any bytes. The request carries them as they are,
// and a name in UTF-8 travels as it always has, so that a viewer and a
// program of different versions still understand each other.
void TestHelpViewer::fileNamesTravelAsTheirBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("plain") << QByteArray("/opt/zelmo/zelmo.hlp") << true;
    QTest::newRow("umlaut in UTF-8") << QByteArray("/home/j\xc3\xbcrgen/zelmo.hlp") << true;
    QTest::newRow("outside the BMP") << QByteArray("/tmp/\xf0\x9f\x93\x90/zelmo.hlp") << true;
    QTest::newRow("umlaut in Latin-1") << QByteArray("/home/j\xfcrgen/zelmo.hlp") << false;
    QTest::newRow("bytes that are never UTF-8") << QByteArray("/tmp/\xff\xfe/zelmo.hlp") << false;
    QTest::newRow("sequence cut short") << QByteArray("/tmp/\xe2\x82/zelmo.hlp") << false;
    QTest::newRow("cut short at the end") << QByteArray("/tmp/zelmo.hlp\xf0\x9f") << false;
    QTest::newRow("overlong slash") << QByteArray("/tmp/a\xc0\xaf" "b/zelmo.hlp") << false;
    QTest::newRow("encoded surrogate") << QByteArray("/tmp/\xed\xa0\x80/zelmo.hlp") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("/tmp/\xf4\x90\x80\x80/zelmo.hlp") << false;
    QTest::newRow("both kinds, and a line break") << QByteArray("/tmp/\xc3\x9c\xfc\n%41/zelmo.hlp") << false;
}

void TestHelpViewer::fileNamesTravelAsTheirBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, utf8);
    const QString file = fileNameFromBytes(name);
    QCOMPARE(fileNameBytes(file), name);
    if (utf8) QCOMPARE(file, QString::fromUtf8(name));
    // Where the system names files with bytes: the name in UTF-8 is the
    // system's own, and Qt's own decoding would lose any other. Windows
    // names them in UTF-16, which the request carries as UTF-8.
    if (QSysInfo::kernelType() != QLatin1String("winnt")) {
        if (utf8)
            QCOMPARE(QFile::encodeName(file), name);
        else
            QVERIFY(QFile::encodeName(QFile::decodeName(name)) != name);
    }

    const Request request{file, kContents, {}};
    const QByteArray bytes = encodeRequest(request);
    QCOMPARE(bytes.split('\n').value(1), name.toPercentEncoding());
    if (utf8) {
        // The same line as a viewer that knows only UTF-8 writes and reads.
        QCOMPARE(bytes.split('\n').value(1), QUrl::toPercentEncoding(file));
    }
    const auto decoded = decodeRequest(bytes);
    QVERIFY(decoded.has_value());
    QCOMPARE(*decoded, request);
    QCOMPARE(fileNameBytes(decoded->file), name);
}

void TestHelpViewer::windowHistory()
{
    HelpController controller;
    HelpWindow window;
    const auto present = [&](const Request& request) {
        window.present(controller.document(), controller.handle(request));
    };

    present(contentsOf(kHelpFile));
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Zelmo – Hilfe"));
    QCOMPARE(window.currentPage(), QStringLiteral("inhalt"));

    present(jumpTo(kHelpFile, QStringLiteral("vorb_add")));
    present(contextOf(kHelpFile, QStringLiteral("3")));
    QCOMPARE(window.currentPage(), QStringLiteral("Primfaktoren"));
    QVERIFY(window.browser()->toPlainText().contains(QStringLiteral("360 = 2 · 2 · 2 · 3 · 3 · 5")));

    window.back();
    QCOMPARE(window.currentPage(), QStringLiteral("vorb_add"));
    QVERIFY(window.browser()->toPlainText().startsWith(QStringLiteral("Addition und Subtraktion")));
    window.back();
    window.back(); // nothing before the first page
    QCOMPARE(window.currentPage(), QStringLiteral("inhalt"));
    window.forward();
    QCOMPARE(window.currentPage(), QStringLiteral("vorb_add"));

    // A new page from the middle of the history drops what lay ahead.
    window.contents();
    window.forward();
    QCOMPARE(window.currentPage(), QStringLiteral("inhalt"));
    window.back();
    QCOMPARE(window.currentPage(), QStringLiteral("vorb_add"));
}

// A viewer that serves its programs all day gets a request after another:
// the history keeps the newest pages, as many as its limit, and drops the
// oldest.
void TestHelpViewer::windowHistoryIsBounded()
{
    HelpController controller;
    HelpWindow window;
    const QString pages[] = {QStringLiteral("vorb_add"), QStringLiteral("vorb_mul"), QStringLiteral("inhalt")};
    // The file is read once; each request then shows one of its pages.
    std::vector<HelpOutcome> outcomes;
    for (const QString& page : pages)
        outcomes.push_back(controller.handle(page == "inhalt" ? contentsOf(kHelpFile) : jumpTo(kHelpFile, page)));
    const qsizetype requests = HelpWindow::kHistoryLimit + 2;
    for (qsizetype i = 0; i < requests; ++i) {
        window.present(controller.document(), outcomes[size_t(i % 3)]);
        QCOMPARE(window.currentPage(), pages[i % 3]);
    }
    qsizetype steps = 0;
    for (QString before; before != window.currentPage(); ++steps) {
        before = window.currentPage();
        window.back();
    }
    // The last step found nothing before the oldest page kept.
    QCOMPARE(steps - 1, HelpWindow::kHistoryLimit - 1);
    QCOMPARE(window.currentPage(), pages[(requests - HelpWindow::kHistoryLimit) % 3]);
    window.forward();
    QCOMPARE(window.currentPage(), pages[(requests - HelpWindow::kHistoryLimit + 1) % 3]);
}

void TestHelpViewer::windowNoteAndLinks()
{
    HelpController controller;
    HelpWindow window;
    window.present(controller.document(),
                   controller.handle(jumpTo(kHelpFile, QStringLiteral("gibt_es_nicht"))));
    QCOMPARE(window.currentPage(), QStringLiteral("inhalt"));
    QCOMPARE(window.note(), QString::fromUtf8(kTopicNotFound));
    QVERIFY(!window.browser()->toPlainText().isEmpty());

    // Links to other pages are followed and the note goes away; links that
    // are not pages of the file are not.
    emit window.browser()->anchorClicked(QUrl(QStringLiteral("#kuerzen")));
    QCOMPARE(window.currentPage(), QStringLiteral("kuerzen"));
    QVERIFY(window.note().isEmpty());
    emit window.browser()->anchorClicked(QUrl(QStringLiteral("https://example.org/#inhalt")));
    emit window.browser()->anchorClicked(QUrl(QStringLiteral("#gibt_es_nicht")));
    QCOMPARE(window.currentPage(), QStringLiteral("kuerzen"));

    // A refused request leaves the window as it is.
    window.present(controller.document(), controller.handle(contentsOf(QStringLiteral("/gibt/es/nicht.hlp"))));
    QCOMPARE(window.currentPage(), QStringLiteral("kuerzen"));
}

// The caret, the selection and the page's text reach a screen reader as
// offsets in the text it reads, with each fraction spelled "3/4", not as
// the positions in the document that Qt's text control reports, where a
// fraction is one character (Qt sends these events only while a screen
// reader listens, so they are made here as Qt makes them).
void TestHelpViewer::screenReaderOffsetsAreInTheTextItReads()
{
    HelpController controller;
    HelpWindow window;
    QTextBrowser* browser = window.browser();
    window.present(controller.document(), controller.handle(contentsOf(kHelpFile)));
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(browser);
    QVERIFY(page && page->textInterface());
    QAccessibleTextInterface* text = page->textInterface();
    const QString contents = text->text(0, text->characterCount());
    const int contentsLength = browser->document()->characterCount() - 1;

    // The new page, told as a change of the old one (as Qt tells it, before
    // anybody asks for the new text), gives the text read.
    window.present(controller.document(), controller.handle(jumpTo(kHelpFile, QStringLiteral("vorb_add"))));
    QAccessibleTextUpdateEvent replaced = pageReplaced(browser, contentsLength);
    const auto toldPage = HelpWindow::screenReaderEvent(&replaced);
    QVERIFY(toldPage);
    const QString read = text->text(0, text->characterCount());
    QVERIFY(read.contains(QStringLiteral("1/2 + 1/3")));
    QCOMPARE(replay(contents, toldPage.get()), read);
    const int characters = browser->document()->characterCount() - 1;
    QVERIFY(characters != read.size()); // else this test would show nothing

    // The caret after the first fraction and at the end of the page.
    const QTextCursor fraction = browser->document()->find(QString(QChar::ObjectReplacementCharacter));
    QVERIFY(!fraction.isNull());
    const QString spelled = FractionObject::textOf(fraction.charFormat());
    QVERIFY(!spelled.isEmpty());
    for (int position : {fraction.position(), characters}) {
        QTextCursor cursor(browser->document());
        cursor.setPosition(position);
        browser->setTextCursor(cursor);
        QAccessibleTextCursorEvent moved(browser, position);
        const auto told = HelpWindow::screenReaderEvent(&moved);
        QVERIFY(told);
        QCOMPARE(told->type(), QAccessible::TextCaretMoved);
        const int offset = static_cast<QAccessibleTextCursorEvent*>(told.get())->cursorPosition();
        QCOMPARE(offset, text->cursorPosition());
        if (position == characters)
            QCOMPARE(offset, read.size());
        else
            QVERIFY2(read.left(offset).endsWith(spelled), qPrintable(read.left(offset).right(20)));
    }

    // The selection of the drawn fraction is that fraction's text.
    {
        QAccessibleTextSelectionEvent selected(browser, fraction.position() - 1, fraction.position());
        selected.setCursorPosition(fraction.position());
        const auto told = HelpWindow::screenReaderEvent(&selected);
        QVERIFY(told);
        const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(told.get());
        QCOMPARE(read.mid(selection->selectionStart(), selection->selectionEnd() - selection->selectionStart()),
                 spelled);
        QCOMPARE(selection->cursorPosition(), selection->selectionEnd());
    }

    // Another page: the old text goes, the new one comes.
    window.present(controller.document(), controller.handle(contextOf(kHelpFile, QStringLiteral("3"))));
    {
        QAccessibleTextUpdateEvent replaced = pageReplaced(browser, characters);
        const auto told = HelpWindow::screenReaderEvent(&replaced);
        QVERIFY(told);
        QCOMPARE(replay(read, told.get()), text->text(0, text->characterCount()));
    }

    // Events of other objects pass as they are.
    QAccessibleTextCursorEvent elsewhere(&window, 3);
    QVERIFY(!HelpWindow::screenReaderEvent(&elsewhere));
}

void TestHelpViewer::formulasAreTypesetForReading()
{
    // Pages of the real file's style, each holding one thing to measure.
    const QString real = readAll(kHelpFile);
    const qsizetype body = real.indexOf(QStringLiteral("<body>"));
    QVERIFY(body > 0);
    const QString pages = QStringLiteral(
        "<section id=\"inhalt\"><h1>Satz</h1></section>"
        "<section id=\"zeilen\"><p><span class=\"formel\">1/2 + 1/4</span><br>"
        "<span class=\"formel\">= 3/4</span></p></section>"
        "<section id=\"minus\"><p><span class=\"formel\">1 − 1/2</span></p></section>"
        "<section id=\"punkte\"><ul><li><span class=\"formel\">1/2</span> von neuem an</li></ul></section>"
        "<section id=\"nummern\"><ol><li><span class=\"formel\">1/2</span> von neuem an</li></ol></section>"
        "<section id=\"absaetze\"><p>Erster Absatz.</p><p>Zweiter Absatz.</p>"
        "<p>Fertig: <span class=\"formel\">36/48 = 18/24</span></p><p>Dritter Absatz.</p></section>"
        "<section id=\"klammern\"><p><span class=\"formel\">−(2 + 1/3)</span></p></section>"
        "<section id=\"tabelle\"><table class=\"liste\" border=\"1\" cellpadding=\"6\" cellspacing=\"0\">"
        "<tr><td><span class=\"formel\">3/4</span></td><td><span class=\"oben\">3</span></td></tr>"
        "<tr><td><span class=\"formel\">−1/2</span></td><td><span class=\"oben\">-1</span></td></tr>"
        "<tr><td><span class=\"formel\">2</span></td><td><span class=\"oben\">2</span></td></tr>"
        "</table></section>");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("zelmo.hlp"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((real.left(body + 6) + pages + QStringLiteral("</body></html>")).toUtf8());
    }
    HelpController controller;
    HelpWindow window;
    window.present(controller.document(), controller.handle(contentsOf(path)));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QFontMetricsF text(window.browser()->document()->defaultFont());

    // Two lines of a calculation: between the denominators of the first and
    // the numerators of the second stands at least a quarter of a line.
    window.showPage(QStringLiteral("zeilen"));
    {
        const Ink ink = inkOf(window);
        QTextBlock block = window.browser()->document()->begin();
        while (block.isValid() && !block.text().contains(QChar::ObjectReplacementCharacter))
            block = block.next();
        QVERIFY(block.isValid());
        const QTextLayout* layout = block.layout();
        QCOMPARE(layout->lineCount(), 2);
        const int boundary = qRound((layout->position().y() + layout->lineAt(1).y()) * ink.scale);
        const QList<int> rows = ink.rows(ink.image.rect());
        QVERIFY(!rows.isEmpty());
        int lastAbove = -1;
        int firstBelow = -1;
        for (int y : rows) {
            if (y < boundary)
                lastAbove = y;
            else if (firstBelow < 0)
                firstBelow = y;
        }
        QVERIFY(lastAbove >= 0 && firstBelow >= 0);
        const qreal gap = firstBelow - lastAbove - 1;
        const qreal wanted = text.height() * ink.scale / 4;
        QVERIFY2(gap >= wanted, qPrintable(QStringLiteral("%1 device pixels between the lines, %2 wanted")
                                               .arg(gap).arg(wanted)));
    }

    // The bar stands at the height of the minus sign before it.
    window.showPage(QStringLiteral("minus"));
    {
        const Ink ink = inkOf(window);
        const QList<QRect> clusters = ink.clusters();
        const int fraction = tallest(clusters);
        QVERIFY2(fraction >= 2, qPrintable(QString::number(clusters.size())));
        const QRect minus = clusters[fraction - 1];
        const QRect box = clusters[fraction];
        QList<int> bar;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            if (ink.inkIn(y, box.left(), box.right()) >= box.width() * 4 / 5)
                bar << y;
        }
        QVERIFY(!bar.isEmpty());
        const QList<int> stroke = ink.rows(minus);
        const qreal barMiddle = (bar.first() + bar.last() + 1) / 2.0;
        const qreal minusMiddle = (stroke.first() + stroke.last() + 1) / 2.0;
        QVERIFY2(std::abs(barMiddle - minusMiddle) <= 0.5 * ink.scale + 0.5,
                 qPrintable(QStringLiteral("bar at %1, minus at %2").arg(barMiddle).arg(minusMiddle)));
    }

    // A paragraph of fractions stands apart from the text before and after
    // it by a quarter of a line more than two paragraphs of text: its
    // numerators and denominators reach far beyond the text's letters, and
    // without that room the paragraphs run into one another.
    window.showPage(QStringLiteral("absaetze"));
    {
        const Ink ink = inkOf(window);
        const QList<int> rows = ink.rows(ink.image.rect());
        QList<qreal> gaps;
        QTextBlock block = window.browser()->document()->begin();
        for (block = block.next(); block.isValid(); block = block.next()) {
            const int boundary = qRound(block.layout()->position().y() * ink.scale);
            int lastAbove = -1;
            int firstBelow = -1;
            for (int y : rows) {
                if (y < boundary)
                    lastAbove = y;
                else if (firstBelow < 0)
                    firstBelow = y;
            }
            QVERIFY(lastAbove >= 0 && firstBelow >= 0);
            gaps << firstBelow - lastAbove - 1;
        }
        QCOMPARE(gaps.size(), 3);
        const qreal wanted = gaps[0] + text.height() * ink.scale / 4;
        QVERIFY2(gaps[1] >= wanted && gaps[2] >= wanted,
                 qPrintable(QStringLiteral("%1 device pixels between paragraphs of text, %2 before the fractions, "
                                           "%3 after them")
                                .arg(gaps[0]).arg(gaps[1]).arg(gaps[2])));
    }

    // Parentheses around a stacked fraction reach from above its numerator
    // to below its denominator.
    window.showPage(QStringLiteral("klammern"));
    {
        const QList<QRect> clusters = inkOf(window).clusters();
        // "−", "(", "2", "+", the fraction, ")"
        QCOMPARE(clusters.size(), 6);
        const QRect fraction = clusters[4];
        for (const QRect& parenthesis : {clusters[1], clusters[5]}) {
            QVERIFY2(parenthesis.top() <= fraction.top() && parenthesis.bottom() >= fraction.bottom(),
                     qPrintable(QStringLiteral("parenthesis from %1 to %2, fraction from %3 to %4")
                                    .arg(parenthesis.top()).arg(parenthesis.bottom())
                                    .arg(fraction.top()).arg(fraction.bottom())));
        }
    }

    // In a table, a fraction's bar is level with the middle of the digits
    // in the cell beside it, and a row without fractions is as tall as one
    // with them: the rows' baselines follow at equal steps.
    window.showPage(QStringLiteral("tabelle"));
    {
        const Ink ink = inkOf(window);
        const QTextDocument* page = window.browser()->document();
        QList<qreal> baselines;
        QTextBlock block = page->begin();
        QList<QRectF> cells; // of the first row, in device pixels
        for (; block.isValid(); block = block.next()) {
            if (!block.layout() || block.layout()->lineCount() == 0 || block.text().isEmpty())
                continue;
            const QRectF rect = page->documentLayout()->blockBoundingRect(block);
            const QTextLine line = block.layout()->lineAt(0);
            if (rect.left() > 40) // the cells of the second column
                baselines << rect.top() + line.y() + line.ascent();
            if (cells.size() < 2)
                cells << QRectF(rect.topLeft() * ink.scale, rect.size() * ink.scale);
        }
        QCOMPARE(baselines.size(), 3);
        QVERIFY2(std::abs((baselines[1] - baselines[0]) - (baselines[2] - baselines[1])) <= 1,
                 qPrintable(QStringLiteral("baselines at %1, %2, %3").arg(baselines[0]).arg(baselines[1]).arg(baselines[2])));
        QCOMPARE(cells.size(), 2);
        const QRect fraction = cells[0].toAlignedRect();
        const QRect digit = cells[1].toAlignedRect();
        QList<int> bar;
        for (int y = fraction.top(); y <= fraction.bottom(); ++y) {
            if (ink.inkIn(y, fraction.left(), fraction.right()) >= 5 * ink.scale)
                bar << y;
        }
        const QList<int> stroke = ink.rows(digit);
        QVERIFY(!bar.isEmpty() && !stroke.isEmpty());
        // The widest row of ink in the fraction's cell is its bar.
        int widest = bar.first();
        for (int y : bar) {
            if (ink.inkIn(y, fraction.left(), fraction.right()) > ink.inkIn(widest, fraction.left(), fraction.right()))
                widest = y;
        }
        const qreal digitMiddle = (stroke.first() + stroke.last() + 1) / 2.0;
        const qreal tolerance = (stroke.last() - stroke.first() + 1) / 8.0 + 0.5 * ink.scale;
        QVERIFY2(std::abs(widest + 0.5 - digitMiddle) <= tolerance,
                 qPrintable(QStringLiteral("bar at %1, middle of the digit at %2").arg(widest + 0.5).arg(digitMiddle)));
    }

    // A list item that begins with a fraction: its bullet, or its number,
    // stands on the text line, not beside the numerator.
    for (const QString& id : {QStringLiteral("punkte"), QStringLiteral("nummern")}) {
        window.showPage(id);
        const Ink ink = inkOf(window);
        const QList<QRect> clusters = ink.clusters();
        const int fraction = tallest(clusters);
        QVERIFY2(fraction >= 1 && fraction + 1 < clusters.size(), qPrintable(id));
        QRect mark = clusters.first();
        for (int k = 1; k < fraction; ++k)
            mark = mark.united(clusters[k]);
        QRect words = clusters[fraction + 1];
        for (int k = fraction + 2; k < clusters.size(); ++k)
            words = words.united(clusters[k]);
        // "von neuem an" has neither ascenders nor descenders: its ink is the x-height band.
        const qreal band = words.height();
        const qreal where = id == QLatin1String("punkte")
                                ? (mark.top() + mark.bottom() + 1) / 2.0 - (words.top() + words.bottom() + 1) / 2.0
                                : mark.bottom() - words.bottom(); // a number sits on the baseline
        QVERIFY2(std::abs(where) <= std::max<qreal>(band / 4, ink.scale),
                 qPrintable(QStringLiteral("%1: mark %2 device pixels off the text line").arg(id).arg(where)));
    }
}


// Which descriptions are pictures, each limit just inside and just past it,
// and how many parts each row of bars or circles colours.
void TestHelpViewer::pictureMarkup_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("rows"); // "coloured/parts" per row; "line": a number line; empty: no picture

    QTest::newRow("bar") << "balken 3/4" << "3/4";
    QTest::newRow("nothing coloured") << "balken 0/5" << "0/5";
    QTest::newRow("mixed number: whole bars and a part") << "balken 2 1/3" << "7/9";
    QTest::newRow("whole number") << "balken 2" << "2/2";
    QTest::newRow("improper fraction") << "kreis 7/4" << "7/8";
    QTest::newRow("expanded") << "kreis 1/2 = 2/4 = 3/6" << "1/2 2/4 3/6";
    QTest::newRow("common denominator") << "balken 1/2 = 3/6; 1/3 = 2/6" << "1/2 3/6 1/3 2/6";
    QTest::newRow("row ends without a blank") << "balken 1/2;1/3" << "1/2 1/3";
    QTest::newRow("four bars") << "balken 16/4" << "16/16";
    QTest::newRow("five bars") << "balken 17/4" << "";
    QTest::newRow("finest parts") << "balken 1/24" << "1/24";
    QTest::newRow("parts too fine") << "balken 1/25" << "";
    QTest::newRow("four rows") << "balken 1/2; 1/2; 1/2; 1/2" << "1/2 1/2 1/2 1/2";
    QTest::newRow("five rows") << "balken 1/2; 1/2; 1/2; 1/2; 1/2" << "";
    QTest::newRow("no parts") << "balken 1/0" << "";
    QTest::newRow("negative bar") << "balken −1/2" << "";
    QTest::newRow("long number") << "balken 1000/1000" << "";
    QTest::newRow("nothing after =") << "balken 1/2 =" << "";
    QTest::newRow("two values in a row") << "balken 1/2 1/3" << "";
    QTest::newRow("no value") << "kreis" << "";
    QTest::newRow("unknown kind") << "kuchen 1/2" << "";
    QTest::newRow("too long") << "balken 1/2" + QString(kMaxPictureLength, QLatin1Char(' ')) << "";

    QTest::newRow("number line") << "zahlengerade −5 5" << "line";
    QTest::newRow("number line with a jump") << "zahlengerade −5 5 sprung 2 −3" << "line";
    QTest::newRow("negative mixed number on the line") << "zahlengerade −3 0 teile 3 punkt −2 1/3" << "line";
    QTest::newRow("widest line") << "zahlengerade −10 10" << "line";
    QTest::newRow("line too wide") << "zahlengerade −10 11" << "";
    QTest::newRow("most ticks") << "zahlengerade 0 10 teile 12" << "line";
    QTest::newRow("too many ticks") << "zahlengerade 0 11 teile 12" << "";
    QTest::newRow("ends reversed") << "zahlengerade 5 −5" << "";
    QTest::newRow("point between ticks") << "zahlengerade 0 3 punkt 1/2" << "";
    QTest::newRow("point on a tick") << "zahlengerade 0 3 teile 2 punkt 1/2" << "line";
    QTest::newRow("point past the end") << "zahlengerade 0 3 punkt 4" << "";
    QTest::newRow("jump past the end") << "zahlengerade 0 3 sprung 1 −1" << "";
    QTest::newRow("two jumps") << "zahlengerade 0 3 sprung 1 2 sprung 2 3" << "";
    QTest::newRow("unknown word") << "zahlengerade 0 3 farbe 2" << "";
}

void TestHelpViewer::pictureMarkup()
{
    QFETCH(QString, description);
    QFETCH(QString, rows);
    const auto picture = parsePicture(description);
    QCOMPARE(bool(picture), !rows.isEmpty());
    if (!picture)
        return;
    QCOMPARE(picture->kind == Picture::NumberLine, rows == QLatin1String("line"));
    const PictureLayout layout = layoutPicture(*picture);
    const QRectF bounds(QPointF(0, 0), layout.size);
    QStringList counted;
    for (const PictureShape& s : layout.shapes) {
        // Everything drawn lies within the room the picture takes.
        if (s.kind == PictureShape::Part || s.kind == PictureShape::Sector || s.kind == PictureShape::Dot)
            QVERIFY2(bounds.contains(s.rect), qPrintable(s.role));
        if (s.kind != PictureShape::Part && s.kind != PictureShape::Sector)
            continue;
        while (counted.size() <= s.row)
            counted << QStringLiteral("0/0");
        const QStringList n = counted[s.row].split(QLatin1Char('/'));
        counted[s.row] = QStringLiteral("%1/%2").arg(n[0].toInt() + s.coloured).arg(n[1].toInt() + 1);
    }
    if (picture->kind != Picture::NumberLine)
        QCOMPARE(counted.join(QLatin1Char(' ')), rows);
}

// The viewer paints each part as its shape says: a coloured part in the
// picture's colour, an empty one white; a point in the mark colour. Painted
// as the page's layout paints it, through the handler of its image slot.
void TestHelpViewer::picturesArePaintedAsDescribed_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("coloured"); // parts painted in the picture's colour
    QTest::addColumn<int>("empty");
    QTest::newRow("bar") << "balken 3/4" << 3 << 1;
    QTest::newRow("mixed number") << "balken 2 1/3" << 7 << 2;
    QTest::newRow("fine parts") << "balken 5/24" << 5 << 19;
    QTest::newRow("circles") << "kreis 1/2 = 2/4 = 3/6" << 6 << 6;
    QTest::newRow("three quarters of a circle") << "kreis 3/4" << 3 << 1;
    QTest::newRow("point on the line") << "zahlengerade −3 0 teile 3 punkt −2 1/3" << 0 << 0;
}

void TestHelpViewer::picturesArePaintedAsDescribed()
{
    QFETCH(QString, description);
    QFETCH(int, coloured);
    QFETCH(int, empty);
    const auto picture = parsePicture(description);
    QVERIFY(picture);

    QTextDocument document;
    QFont font = document.defaultFont();
    font.setPixelSize(16);
    document.setDefaultFont(font);
    QTextImageFormat format;
    format.setName(QString::fromLatin1(kPictureScheme) + QString::fromLatin1(QUrl::toPercentEncoding(description)));
    FractionObject handler;
    QCOMPARE(FractionObject::textOf(format), QStringLiteral("Bild: ") + pictureText(*picture));
    const QSizeF size = handler.intrinsicSize(&document, 0, format);
    QVERIFY(!size.isEmpty());
    QImage image(size.toSize() + QSize(2, 2), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        handler.drawObject(&painter, QRectF(QPointF(0, 0), size), &document, 0, format);
    }
    const PictureLayout layout = layoutPicture(*picture);
    const qreal em = size.width() / layout.size.width();
    const QColor fill(QString::fromLatin1(kPictureFill));
    const QColor mark(QString::fromLatin1(kPictureMark));
    const auto colourAt = [&](QPointF p) { return QColor(image.pixel((p * em).toPoint())); };
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 30;
    };
    int paintedColoured = 0;
    int paintedEmpty = 0;
    QList<qreal> ticks;
    QList<QPointF> dots;
    for (const PictureShape& s : layout.shapes) {
        QPointF inside;
        if (s.kind == PictureShape::Part) {
            inside = s.rect.center();
        } else if (s.kind == PictureShape::Sector) {
            // Halfway out, in the middle of the sector's angle.
            const qreal angle = (s.startAngle + s.spanAngle / 2) * std::numbers::pi / 180;
            const qreal r = s.rect.width() / 4;
            inside = s.rect.center() + QPointF(r * std::cos(angle), -r * std::sin(angle));
        } else {
            if (s.role == QLatin1String("strich"))
                ticks << s.line.x1();
            if (s.kind == PictureShape::Dot)
                dots << s.rect.center();
            continue;
        }
        const QColor c = colourAt(inside);
        QVERIFY2(near(c, s.coloured ? fill : QColor(Qt::white)), qPrintable(c.name()));
        (s.coloured ? paintedColoured : paintedEmpty) += 1;
    }
    QCOMPARE(paintedColoured, coloured);
    QCOMPARE(paintedEmpty, empty);
    for (const PictureValue& point : picture->points) {
        // On the tick that stands for it, counted from the left end.
        const qreal value = (point.negative ? -1.0 : 1.0) * point.numerator / point.denominator;
        const int tick = qRound((value - picture->from) * picture->steps);
        QVERIFY(tick >= 0 && tick < ticks.size());
        QVERIFY(near(colourAt({ticks[tick], dots.first().y()}), mark));
    }
}

QTEST_MAIN(TestHelpViewer)
#include "test_help_viewer.moc"
