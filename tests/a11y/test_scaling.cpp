// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The windows on screens scaled above 1: drawn lines stay on whole device
// pixels, the banner is drawn from its double-resolution picture, and the
// banner is decoded only once the panel is drawn.
#include <QPainter>
#include <QtTest>

#include <cmath>

#include "app/start.h"
#include "app/unit1.h"
#include "platform/application.h"
#include "platform/rtl.h"
#include "promo/unit6.h"
#include "tests/support/quiet_log.h"

using namespace vcl;

namespace {

const QColor kBackground(0, 0, 255);

// The control drawn into a picture of the given scale, over a background of
// our own, as the screen's backing store would get it.
QImage rendered(QWidget* w, qreal dpr)
{
    QImage image(QSize(qCeil(w->width() * dpr), qCeil(w->height() * dpr)), QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(kBackground);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The colour of the logical pixel (x, y) must cover all its device pixels
// exactly, with no mixed colours at its edges.
bool devicePixelsAre(const QImage& image, int x, int y, const QColor& c)
{
    const int d = qRound(image.devicePixelRatio());
    for (int dy = 0; dy < d; ++dy)
        for (int dx = 0; dx < d; ++dx)
            if (image.pixel(x * d + dx, y * d + dy) != c.rgb()) return false;
    return true;
}

// The mean colour of each square of side 10 of a 700 x 100 picture, as one
// sum of the three channels.
std::vector<int> blockMeans(const QImage& picture)
{
    std::vector<int> means;
    for (int by = 0; by < 100; by += 10)
        for (int bx = 0; bx < 700; bx += 10) {
            int sum = 0;
            for (int y = by; y < by + 10; ++y)
                for (int x = bx; x < bx + 10; ++x) {
                    const QRgb p = picture.pixel(x, y);
                    sum += qRed(p) + qGreen(p) + qBlue(p);
                }
            means.push_back(sum / 100);
        }
    return means;
}

} // namespace

class ScalingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        quietOffscreenLog();
        int argc = 0;
        Application.Initialize(argc, nullptr);
    }

    void cleanup() { Application.Reset(); }

    void bevelLinesStayOnDevicePixels_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("shape");
        for (qreal scale : {1.0, 2.0, 3.0}) {
            QTest::addRow("top line at %g", scale) << scale << int(TBevel::bsTopLine);
            QTest::addRow("bottom line at %g", scale) << scale << int(TBevel::bsBottomLine);
        }
    }

    void bevelLinesStayOnDevicePixels()
    {
        QFETCH(qreal, scale);
        QFETCH(int, shape);
        QWidget host;
        host.resize(40, 10);
        // A fraction bar: white above grey, in the bevel's own three rows.
        auto* bevel = new TBevel(&host, 0, 0, 26, 3, TBevel::Shape(shape));
        const QImage image = rendered(bevel, scale);
        const int white = shape == TBevel::bsTopLine ? 0 : 1;
        for (int y = 0; y < 3; ++y) {
            const QColor want = y == white       ? QColor(255, 255, 255)
                                : y == white + 1 ? QColor(128, 128, 128)
                                                 : kBackground;
            for (int x = 0; x < 26; ++x)
                QVERIFY2(devicePixelsAre(image, x, y, want), qPrintable(QString("at %1, %2").arg(x).arg(y)));
        }
    }

    void statusBarFrameStaysOnDevicePixels_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("1") << 1.0;
        QTest::newRow("2") << 2.0;
    }

    void statusBarFrameStaysOnDevicePixels()
    {
        QFETCH(qreal, scale);
        QWidget host;
        host.resize(300, 19);
        auto* bar = new TStatusBar(&host, 19, uiFont(14));
        bar->addPanel("", 110, Qt::AlignLeft);
        bar->addPanel("", 50, Qt::AlignLeft);
        const QImage image = rendered(bar, scale);
        const QColor dark = bar->palette().color(QPalette::Dark), light = bar->palette().color(QPalette::Light);
        // The first panel's sunken frame: logical columns 0 to 107, rows 2 to 18.
        const struct {
            int x, y;
            QColor colour;
        } probes[] = {
            {50, 1, kBackground}, {50, 2, dark},   {50, 3, kBackground},   {50, 17, kBackground},
            {50, 18, light},      {0, 10, dark},   {1, 10, kBackground},   {106, 10, kBackground},
            {107, 10, light},     {108, 10, kBackground}, {0, 18, light}, {107, 2, light},
        };
        for (const auto& p : probes)
            QVERIFY2(devicePixelsAre(image, p.x, p.y, p.colour), qPrintable(QString("at %1, %2").arg(p.x).arg(p.y)));
    }

    void bannerDecodedOnlyOnceDrawn_data()
    {
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("adfree") << QStringList{"adfree"} << false;
        QTest::newRow("without parameters") << QStringList{} << true;
    }

    void bannerDecodedOnlyOnceDrawn()
    {
        QFETCH(QStringList, parameters);
        QFETCH(bool, decoded);
        std::vector<std::string> line{"zelmo"};
        for (const QString& p : parameters) line.push_back(p.toStdString());
        rtl::SetCommandLine(line);
        zelmo_vorbereiten();
        QVERIFY(!Form6->Image1->pictureLoaded());
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        if (decoded) {
            QTRY_VERIFY(Form6->Image1->pictureLoaded());
        } else {
            QCoreApplication::processEvents();
            QVERIFY(!Form6->isVisible());
            QVERIFY(!Form6->Image1->pictureLoaded());
        }
    }

    void bannerPictureForEachScale_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("1") << 1.0 << QSize(700, 100);
        QTest::newRow("1.5") << 1.5 << QSize(1400, 200);
        QTest::newRow("2") << 2.0 << QSize(1400, 200);
    }

    void bannerPictureForEachScale()
    {
        QFETCH(qreal, scale);
        QFETCH(QSize, pixels);
        rtl::SetCommandLine({"zelmo", "adfree"});
        zelmo_vorbereiten();
        const QPixmap picture = Form6->Image1->picture(scale);
        QCOMPARE(picture.size(), pixels);
        QCOMPARE(picture.deviceIndependentSize(), QSizeF(700, 100));
        if (pixels.width() == 700) return;
        // The double picture shows what the plain one shows: halved, every
        // small square of it has nearly the colour it has in the plain one.
        const auto plain = blockMeans(Form6->Image1->picture(1.0).toImage());
        const auto halved = blockMeans(picture.toImage().convertToFormat(QImage::Format_RGB32).scaled(
            700, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        int worst = 0;
        for (size_t i = 0; i < plain.size(); ++i) worst = std::max(worst, std::abs(plain[i] - halved[i]));
        // (Drawn anew at double size, they differ by about 40 in places; a
        // picture moved by ten pixels differs by several hundred.)
        QVERIFY2(worst < 96, qPrintable(QString::number(worst)));
    }

    void bannerDrawnFromTheDoublePicture()
    {
        rtl::SetCommandLine({"zelmo", "adfree"});
        zelmo_vorbereiten();
        TImage* banner = Form6->Image1;
        const QImage image = rendered(banner, 2.0);
        // What the banner's own drawing makes of either picture.
        const auto drawnFrom = [banner](const QPixmap& picture) {
            QImage expected(banner->size() * 2, QImage::Format_RGB32);
            expected.setDevicePixelRatio(2.0);
            expected.fill(kBackground);
            QPainter p(&expected);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawPixmap(banner->rect(), picture);
            return expected;
        };
        QVERIFY(image == drawnFrom(banner->picture(2.0)));
        QVERIFY(image != drawnFrom(banner->picture(1.0)));
    }
};

QTEST_MAIN(ScalingTest)
#include "test_scaling.moc"
