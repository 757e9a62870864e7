// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The verdict under light, dark and high-contrast themes, measured from the
// drawn pixels: "RICHTIG" in green and "FALSCH" in red stand out from the
// exercise window by at least 3:1, in their own colours where those do, else
// in a lighter or darker shade of the same hue.
#include <QtTest>

#include "app/start.h"
#include "app/unit1.h"
#include "engine/unit4.h"
#include "platform/application.h"
#include "platform/rtl.h"
#include "platform/winhelp.h"
#include "tests/support/contrast.h"
#include "tests/support/drive.h"
#include "tests/support/quiet_log.h"
#include "ui/unit3.h"
#include "ui/unit5.h"

using namespace vcl;

// Drives the real exercise window through right and wrong answers and judges the verdict by
// grabbing the window and measuring its pixels. One application and one seeded exercise sequence
// serve the whole class, so the palette is the state that must not leak from one row to the next.
// Each check runs inside nested callbacks, because the drill and exercise windows are open only
// while the drive helpers run them. The expected answer is read from the shared exercise in Unit4,
// so it has to be read inside the inner callback.
class ThemesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        quietOffscreenLog();
        rtl::SetCommandLine({"zelmo", "adfree"});
        // A fixed seed gives the same exercises in each run, so a failure can be repeated.
        rtl::RandSeed(20261216);
        int argc = 0;
        Application.Initialize(argc, nullptr);
        zelmo_vorbereiten();
        // Help requests are answered here with success, so none reaches a real help viewer during
        // the test.
        rtl::setWinHelpHandler([](QWidget*, const std::string&, unsigned, quintptr) { return true; });
        Form1->Show();
    }

    void cleanupTestCase()
    {
        Application.Reset();
        rtl::setWinHelpHandler({});
    }

    // Runs after each data row, even a failed one. Without it a dark palette would carry over, and
    // the theme switch test, which starts by expecting the plain green, would begin in the wrong
    // theme.
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void verdictStandsOut_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<bool>("richtig");
        for (int t = 0; t < int(contrast::themes().size()); ++t)
            for (const bool richtig : {true, false})
                QTest::addRow("%s: %s", contrast::themes()[size_t(t)].name, richtig ? "RICHTIG" : "FALSCH")
                    << t << richtig;
    }

    void verdictStandsOut()
    {
        QFETCH(int, theme);
        QFETCH(bool, richtig);
        // The verdict's own colours, kept wherever they reach 3:1 against the window.
        const QColor wanted = richtig ? QColor(0, 128, 0) : QColor(255, 0, 0);
        QApplication::setPalette(contrast::paletteOf(contrast::themes()[size_t(theme)]));
        drive::inDrill(Form1->Button3, [&] {
            // A failing check in here returns from this lambda alone: the remaining checks are
            // skipped and control goes back to the drive helper.
            drive::inExercise([&] {
                const auto& a = Unit4::aufgabe;
                // "x" is not a number, so it is wrong for any exercise, whereas a fixed wrong
                // number could happen to be the solution.
                Form5->Edit1->setText(richtig ? QString::number(a.ergebnis_zaehler) : QStringLiteral("x"));
                Form5->Edit2->setText(QString::number(a.ergebnis_nenner));
                QTest::keyClick(Form5->Edit2->lineEdit(), Qt::Key_Return);
                QCOMPARE(Form5->Label1->Caption(), std::string(richtig ? "RICHTIG" : "FALSCH"));

                const QImage picture = Form5->grab().toImage();
                const qreal dpr = picture.devicePixelRatio();
                const QRect label = Form5->Label1->geometry();
                // The label's geometry is in logical pixels but the grabbed picture is in device
                // pixels, so both corner and size are scaled. At a ratio of 2 a label at (10, 20)
                // is looked for at (20, 40).
                const QRect area((QPointF(label.topLeft()) * dpr).toPoint(), (QSizeF(label.size()) * dpr).toSize());
                const contrast::Measured m = contrast::measure(picture, area);
                qInfo().noquote() << QTest::currentDataTag() << contrast::describe(m);
                // Guards the checks below: with hardly any text found, the measured ratio would
                // say nothing about the verdict.
                QVERIFY2(m.textPixels > 50, qPrintable(contrast::describe(m)));
                // Measured against what the window is filled with.
                QCOMPARE(QColor(m.background), Form5->palette().color(QPalette::Window));
                QVERIFY2(m.ratio >= 3.0, qPrintable(contrast::describe(m)));
                if (contrast::ratio(wanted.rgb(), m.background) >= 3.0) {
                    QCOMPARE(QColor(m.text), wanted);
                } else {
                    // Another shade of the same hue.
                    const QColor shown(m.text);
                    QVERIFY2(shown != wanted, qPrintable(contrast::describe(m)));
                    // The hue may shift by 2 degrees from rounding to whole channel values. The
                    // green has hue 120, so 118 to 122 pass.
                    QVERIFY2(std::abs(shown.hslHue() - wanted.hslHue()) <= 2, qPrintable(contrast::describe(m)));
                }
            });
        });
    }

    // A theme switched while the verdict shows recolours it.
    void themeSwitchedWhileShown()
    {
        drive::inDrill(Form1->Button3, [&] {
            drive::inExercise([&] {
                const auto& a = Unit4::aufgabe;
                Form5->Edit1->setText(QString::number(a.ergebnis_zaehler));
                Form5->Edit2->setText(QString::number(a.ergebnis_nenner));
                QTest::keyClick(Form5->Edit2->lineEdit(), Qt::Key_Return);
                QCOMPARE(Form5->Label1->fontColor(), QColor(0, 128, 0));
                QApplication::setPalette(contrast::paletteOf(contrast::themes()[1]));
                // Polls, since the label may take its new colour only when later events are
                // handled.
                QTRY_VERIFY(contrast::ratio(Form5->Label1->fontColor().rgb(),
                                            Form5->palette().color(QPalette::Window).rgb()) >= 3.0);
                QApplication::setPalette(QApplication::style()->standardPalette());
                // Going back must restore the exact green, which shows that the shade is worked
                // out from the original colour and not from the last adjusted one.
                QTRY_COMPARE(Form5->Label1->fontColor(), QColor(0, 128, 0));
            });
        });
    }
};

QTEST_MAIN(ThemesTest)
#include "test_themes.moc"
