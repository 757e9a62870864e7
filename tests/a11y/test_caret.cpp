// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a magnifier follows while a pupil types: the box of the character at
// the caret, as each text field reports it, lies where the field draws its
// caret, in the screen's pixels, at the end of the text too. Run at scales
// of 1, 1.5 and 2.
#include <QAccessible>
#include <QScreen>
#include <QtTest>

#include "app/start.h"
#include "app/unit1.h"
#include "platform/application.h"
#include "platform/rtl.h"
#include "platform/winhelp.h"
#include "tests/support/drive.h"
#include "tests/support/quiet_log.h"
#include "tools/unit2.h"
#include "ui/unit3.h"
#include "ui/unit5.h"

using namespace vcl;

namespace {

// The window drawn as the screen's backing store gets it, in device pixels.
QImage rendered(QWidget* window)
{
    const qreal dpr = window->devicePixelRatioF();
    QImage image(QSize(qCeil(window->width() * dpr), qCeil(window->height() * dpr)), QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::black);
    window->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

// Where the field draws its caret, in the screen's pixels: the pixels that
// change when the field, made read-only, stops drawing it.
QRect drawnCaret(QLineEdit* field)
{
    QWidget* window = field->window();
    const QImage with = rendered(window);
    field->setReadOnly(true);
    const QImage without = rendered(window);
    field->setReadOnly(false);
    QRect changed;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    if (changed.isEmpty()) return changed;
    // The window's place on the screen, in the screen's pixels: Qt scales
    // each screen about its top-left corner.
    const qreal dpr = window->devicePixelRatioF();
    const QPoint origin = window->screen()->geometry().topLeft();
    const QPointF corner = QPointF(origin) + QPointF(window->mapToGlobal(QPoint(0, 0)) - origin) * dpr;
    return changed.translated(qRound(corner.x()), qRound(corner.y()));
}

QString show(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class CaretTest : public QObject {
    Q_OBJECT

    // Every offset of the text: the character box there begins at the drawn
    // caret, is as high as it, and a character's ends where the caret after
    // it is drawn.
    static void check(QLineEdit* field, const QString& text)
    {
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus());
        field->setText(text);
        QAccessibleTextInterface* t = QAccessible::queryAccessibleInterface(field)->textInterface();
        QVERIFY(t);
        std::vector<QRect> carets, boxes;
        for (int offset = 0; offset <= text.size(); ++offset) {
            field->setCursorPosition(offset);
            QCOMPARE(t->cursorPosition(), offset);
            carets.push_back(drawnCaret(field));
            boxes.push_back(t->characterRect(offset));
            QVERIFY2(!carets.back().isEmpty(), "no caret drawn");
        }
        for (int offset = 0; offset <= text.size(); ++offset) {
            const QRect caret = carets[size_t(offset)], box = boxes[size_t(offset)];
            const QString where = QStringLiteral("offset %1: box %2, caret drawn at %3")
                                      .arg(offset)
                                      .arg(show(box), show(caret));
            QVERIFY2(!box.isEmpty(), qPrintable(where));
            QVERIFY2(std::abs(box.left() - caret.left()) <= 1, qPrintable(where));
            QVERIFY2(std::abs(box.top() - caret.top()) <= 1, qPrintable(where));
            QVERIFY2(std::abs(box.bottom() - caret.bottom()) <= 1, qPrintable(where));
            if (offset < text.size()) {
                const QRect next = carets[size_t(offset) + 1];
                QVERIFY2(std::abs(box.right() + 1 - next.left()) <= 1,
                         qPrintable(where + QStringLiteral(", next caret at ") + show(next)));
            }
        }
        // And back: the point at the end of the text is its end.
        const QRect last = boxes.back();
        QCOMPARE(t->offsetAtPoint(last.center()), int(text.size()));
        field->setText(QString());
    }

private slots:
    void initTestCase()
    {
        quietOffscreenLog();
        rtl::SetCommandLine({"zelmo", "adfree"});
        rtl::RandSeed(20261216);
        int argc = 0;
        Application.Initialize(argc, nullptr);
        // A caret that does not blink is drawn in every picture.
        QApplication::setCursorFlashTime(0);
        zelmo_vorbereiten();
        rtl::setWinHelpHandler([](QWidget*, const std::string&, unsigned, quintptr) { return true; });
        Form1->Show();
    }

    void cleanupTestCase()
    {
        Application.Reset();
        rtl::setWinHelpHandler({});
    }

    void caretBoxIsWhereTheCaretIsDrawn_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("Zähler") << 1 << "-13";
        QTest::newRow("Nenner") << 2 << "6";
        QTest::newRow("Zahl") << 3 << "999";
        QTest::newRow("Anzahl der Terme") << 4 << "5";
        QTest::newRow("Größter Nenner") << 5 << "40";
    }

    void caretBoxIsWhereTheCaretIsDrawn()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        if (field == 3) {
            drive::inFactorisation([&] { check(Form2->Edit1->lineEdit(), text); });
            return;
        }
        drive::inDrill(Form1->Button3, [&] {
            if (field >= 4) {
                check((field == 4 ? Form3->ComboBox1 : Form3->ComboBox2)->lineEdit(), text);
                return;
            }
            drive::inExercise([&] { check((field == 1 ? Form5->Edit1 : Form5->Edit2)->lineEdit(), text); });
        });
    }
};

QTEST_MAIN(CaretTest)
#include "test_caret.moc"
