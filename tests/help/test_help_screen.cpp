// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The help viewer as pupils see it under their desktop's theme and screen:
// text, headings and links readable on the page under light, dark and
// high-contrast themes, measured from the drawn pixels, and a window that
// fits the screen's free area also on a small, strongly scaled screen.
#include "help/helpcontroller.h"
#include "help/helpdocument.h"
#include "help/helpwindow.h"

#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include "tests/support/contrast.h"

using namespace zelmohelp;

namespace {

const QString kHelpFile = QStringLiteral(ZELMO_HELP_FILE);

// The pixels of a line of the page, from left to right, given a cursor
// span on it, in the viewport's picture.
QRect lineArea(const QTextBrowser* browser, int from, int to, qreal dpr)
{
    QTextCursor a(browser->document()), b(browser->document());
    a.setPosition(from);
    b.setPosition(to);
    const QRect start = browser->cursorRect(a), end = browser->cursorRect(b);
    const QRect r(QPoint(start.left(), start.top()), QPoint(end.right(), start.bottom()));
    return QRect((QPointF(r.topLeft()) * dpr).toPoint(), (QSizeF(r.size()) * dpr).toSize());
}

} // namespace

class TestHelpScreen : public QObject {
    Q_OBJECT

    HelpDocument document_;

private slots:
    void initTestCase() { QVERIFY(document_.load(kHelpFile)); }
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void readableUnderEveryTheme_data();
    void readableUnderEveryTheme();
    void neverLargerThanTheScreen();
};

void TestHelpScreen::readableUnderEveryTheme_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("what");
    for (int t = 0; t < int(contrast::themes().size()); ++t)
        for (const char* what : {"heading", "body text", "link"})
            QTest::addRow("%s: %s", contrast::themes()[size_t(t)].name, what) << t << QString(what);
}

void TestHelpScreen::readableUnderEveryTheme()
{
    QFETCH(int, theme);
    QFETCH(QString, what);
    QApplication::setPalette(contrast::paletteOf(contrast::themes()[size_t(theme)]));
    HelpController controller;
    HelpWindow window;
    window.present(document_, controller.handle({kHelpFile, kContents, {}}));
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The contents page: its heading, the greeting below it, and its first link.
    QTextBrowser* browser = window.browser();
    const QTextDocument* doc = browser->document();
    int from = -1, to = -1;
    for (QTextBlock block = doc->begin(); block.isValid() && from < 0; block = block.next()) {
        if (what == QLatin1String("heading") && block.text().startsWith(QStringLiteral("Zelmo"))) {
            from = block.position();
            to = from + 5;
        }
        if (what == QLatin1String("body text") && block.text().startsWith(QStringLiteral("Hallo!"))) {
            from = block.position();
            to = from + 20;
        }
        if (what == QLatin1String("link")) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor()) {
                    from = it.fragment().position();
                    to = from + it.fragment().length();
                    break;
                }
        }
    }
    QVERIFY2(from >= 0, "nothing of the kind on the contents page");

    const QImage picture = browser->viewport()->grab().toImage();
    const contrast::Measured m = contrast::measure(picture, lineArea(browser, from, to, picture.devicePixelRatio()));
    qInfo().noquote() << QTest::currentDataTag() << contrast::describe(m);
    QVERIFY2(m.textPixels > 20, qPrintable(contrast::describe(m)));
    QVERIFY2(m.ratio >= 4.5, qPrintable(contrast::describe(m)));
    // Text and background are the file's, whatever the theme: never the one
    // without the other.
    QCOMPARE(QColor(m.background), QColor(Qt::white));
}

void TestHelpScreen::neverLargerThanTheScreen()
{
    HelpController controller;
    HelpWindow window;
    window.present(document_, controller.handle({kHelpFile, kContents, {}}));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect free = window.screen()->availableGeometry();
    const QRect outer = window.frameGeometry();
    QVERIFY2(free.contains(outer), qPrintable(QStringLiteral("window %1,%2 %3x%4 on a free area of %5x%6")
                                                   .arg(outer.x())
                                                   .arg(outer.y())
                                                   .arg(outer.width())
                                                   .arg(outer.height())
                                                   .arg(free.width())
                                                   .arg(free.height())));
    // Every button on the screen, "Schließen" too.
    for (const QPushButton* b : window.findChildren<QPushButton*>()) {
        const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
        QVERIFY2(free.contains(r), qPrintable(b->text()));
    }
    // Still room for the page.
    QVERIFY(window.browser()->height() > 100);
}

QTEST_MAIN(TestHelpScreen)
#include "test_help_screen.moc"
