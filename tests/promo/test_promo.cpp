// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The promotion panel: when it is shown, where it goes, that it stays away
// once closed, what its clicks ask of the shell, and that a modal window
// shuts it off.
#include <QDesktopServices>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/start.h"
#include "app/unit1.h"
#include "platform/application.h"
#include "platform/rtl.h"
#include "platform/shell.h"
#include "platform/winhelp.h"
#include "promo/unit6.h"
#include "tests/support/drive.h"
#include "tools/unit2.h"
#include "ui/unit3.h"
#include "ui/unit5.h"

namespace {

struct Anfrage {
    QWidget* owner;
    std::string operation;
    std::string file;
    bool ohneParameter;
    bool ohneVerzeichnis;
    int showCmd;
};

// Counts the activations a window receives.
class Aktivierungen : public QObject {
public:
    int anzahl = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate) ++anzahl;
        return false;
    }
};

} // namespace

// Receives what the desktop service would hand to the browser.
class UrlEmpfaenger : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void oeffnen(const QUrl& url) { urls.append(url); }
};

class PromoTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void kommandozeile_data();
    void kommandozeile();
    void folgtDemHauptfenster();
    void bleibtNachDemSchliessenWeg();
    void klickOeffnetHomepage_data();
    void klickOeffnetHomepage();
    void modalesFensterSperrtPanel();
    void inhaltPasst();
    void passtAufDenBildschirm();
    void f1OhneHilfe();
    void shellOeffnetNurWebseiten_data();
    void shellOeffnetNurWebseiten();

private:
    void starten(const std::vector<std::string>& parameter);
    // Runs the factorisation tool from the main menu as the pupil would; while
    // it is open, `waehrenddessen` runs, then the tool is closed.
    void primfaktorenZerlegen(const std::function<void()>& waehrenddessen);

    std::vector<Anfrage> anfragen;
};

void PromoTest::initTestCase()
{
    int argc = 1;
    char name[] = "test_promo";
    char* argv[] = {name, nullptr};
    Application.Initialize(argc, argv);
}

void PromoTest::init()
{
    anfragen.clear();
    rtl::setShellExecuteHandler([this](QWidget* owner, const char* operation, const std::string& file,
                                       const char* parameters, const char* directory, int showCmd) {
        anfragen.push_back({owner, operation ? operation : "", file, parameters == nullptr,
                            directory == nullptr, showCmd});
        return true;
    });
}

void PromoTest::cleanup()
{
    Application.Reset();
    rtl::setShellExecuteHandler({});
    rtl::setWinHelpHandler({});
}

void PromoTest::starten(const std::vector<std::string>& parameter)
{
    std::vector<std::string> zeile{"zelmo"};
    zeile.insert(zeile.end(), parameter.begin(), parameter.end());
    rtl::SetCommandLine(zeile);
    zelmo_vorbereiten();
    // What the event loop does first.
    Form1->Show();
}

void PromoTest::primfaktorenZerlegen(const std::function<void()>& waehrenddessen)
{
    drive::inModal([] { Form1->Button2Click(); }, Form2, [] { Form2->close(); }, waehrenddessen);
}

void PromoTest::kommandozeile_data()
{
    QTest::addColumn<QStringList>("parameter");
    QTest::addColumn<bool>("gezeigt");

    QTest::newRow("ohne Parameter") << QStringList{} << true;
    QTest::newRow("adfree") << QStringList{"adfree"} << false;
    QTest::newRow("in Grossbuchstaben") << QStringList{"ADFREE"} << false;
    QTest::newRow("mit Schraegstrich") << QStringList{"/adfree"} << false;
    QTest::newRow("anderes Wort") << QStringList{"hallo"} << false;
    QTest::newRow("adfree an zweiter Stelle") << QStringList{"hallo", "adfree"} << false;
}

void PromoTest::kommandozeile()
{
    QFETCH(QStringList, parameter);
    QFETCH(bool, gezeigt);

    std::vector<std::string> p;
    for (const QString& s : parameter) p.push_back(s.toStdString());
    starten(p);

    // Shown, the panel takes the focus; else the main window keeps it.
    QTRY_VERIFY((gezeigt ? static_cast<QWidget*>(Form6) : Form1)->isActiveWindow());
    QCOMPARE(Form6->isVisible(), gezeigt);
    QCOMPARE(Form1->werbung_zeigen, gezeigt);
    if (gezeigt) {
        QCOMPARE(Form6->Left(), Form1->Left());
        QCOMPARE(Form6->Top(), Form1->Top() + Form1->Height());
    }
}

void PromoTest::folgtDemHauptfenster()
{
    starten({});
    QTRY_VERIFY(Form6->isActiveWindow());
    const QPoint vorher(Form6->Left(), Form6->Top());

    // Moving the main window alone leaves the panel where it is ...
    // (to a place where the panel below it still fits on the screen)
    Form1->move(100, 40);
    QTRY_COMPARE(Form1->Left(), 100);
    QCOMPARE(QPoint(Form6->Left(), Form6->Top()), vorher);

    // ... until the main window becomes active again.
    Form1->activateWindow();
    QTRY_VERIFY(Form1->isActiveWindow());
    const QPoint unterDemMenue(Form1->Left(), Form1->Top() + Form1->Height());
    QVERIFY(unterDemMenue != vorher);
    QCOMPARE(QPoint(Form6->Left(), Form6->Top()), unterDemMenue);

    // The panel dragged away and clicked goes back under the main window.
    Form6->move(500, 400);
    QTRY_COMPARE(Form6->Left(), 500);
    Form6->activateWindow();
    QTRY_VERIFY(Form6->isActiveWindow());
    QCOMPARE(QPoint(Form6->Left(), Form6->Top()), unterDemMenue);
}

void PromoTest::bleibtNachDemSchliessenWeg()
{
    starten({});
    QTRY_VERIFY(Form6->isActiveWindow());

    Form6->close();
    QVERIFY(!Form6->isVisible());
    QVERIFY(!Form1->werbung_zeigen);

    // Back from a tool the main window is activated again; the panel is not.
    primfaktorenZerlegen([] {});
    QTRY_VERIFY(Form1->isActiveWindow());
    QVERIFY(!Form6->isVisible());
}

void PromoTest::klickOeffnetHomepage_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("Bild") << "Image1";
    QTest::newRow("zur Homepage") << "Label5";
}

void PromoTest::klickOeffnetHomepage()
{
    QFETCH(QString, control);
    starten({});
    QTRY_VERIFY(Form6->isActiveWindow());

    QWidget* ziel = control == "Image1" ? static_cast<QWidget*>(Form6->Image1) : Form6->Label5;
    QTest::mouseClick(ziel, Qt::LeftButton);

    QCOMPARE(anfragen.size(), size_t(1));
    const Anfrage& a = anfragen.front();
    QCOMPARE(a.owner, static_cast<QWidget*>(Form1));
    QCOMPARE(a.operation, std::string("open"));
    QCOMPARE(a.file, homepage_adresse);
    QVERIFY(a.ohneParameter);
    QVERIFY(a.ohneVerzeichnis);
    QCOMPARE(a.showCmd, rtl::SW_SHOWNORMAL);
    // The request changes nothing on the panel.
    QVERIFY(Form6->isVisible());
}

void PromoTest::modalesFensterSperrtPanel()
{
    starten({});
    QTRY_VERIFY(Form6->isActiveWindow());

    bool sichtbar = false, gesperrt = false, bleibtOffen = false, fokusZurueck = false;
    QPoint nachDemKlick;
    Aktivierungen aktivierungen;
    primfaktorenZerlegen([&] {
        sichtbar = Form6->isVisible();
        gesperrt = !Form6->isEnabled();
        QTest::mouseClick(Form6->Image1, Qt::LeftButton);
        QTest::mouseClick(Form6->Label5, Qt::LeftButton);
        // Nor does its close box work meanwhile.
        Form6->close();
        bleibtOffen = Form6->isVisible() && Form1->werbung_zeigen;
        // A window manager may still let the pupil drag the panel and focus
        // it with a click: the focus goes straight back to the tool, and the
        // panel does not act as activated, so it stays where it was dragged.
        Form6->move(500, 400);
        if (!QTest::qWaitFor([] { return Form6->Left() == 500; })) return;
        Form6->installEventFilter(&aktivierungen);
        Form6->activateWindow();
        fokusZurueck = QTest::qWaitFor(
            [&] { return aktivierungen.anzahl > 0 && QApplication::activeWindow() == Form2; });
        nachDemKlick = QPoint(Form6->Left(), Form6->Top());
        Form6->removeEventFilter(&aktivierungen);
    });

    QVERIFY(sichtbar);
    QVERIFY(gesperrt);
    QVERIFY(anfragen.empty());
    QVERIFY(bleibtOffen);
    QVERIFY(fokusZurueck);
    QCOMPARE(nachDemKlick, QPoint(500, 400));
    // After the tool the panel takes clicks again.
    QVERIFY(Form6->isVisible());
    QVERIFY(Form6->isEnabled());
    QTest::mouseClick(Form6->Label5, Qt::LeftButton);
    QCOMPARE(anfragen.size(), size_t(1));
}

void PromoTest::inhaltPasst()
{
    starten({"adfree"});

    // The banner comes from the program's resources at its full size.
    QCOMPARE(Form6->Image1->picture().size(), QSize(700, 100));
    // No text runs out of the window or into "zur Homepage".
    for (vcl::TLabel* l : {Form6->Label1, Form6->Label2, Form6->Label3, Form6->Label4})
        QVERIFY2(l->x() + l->width() <= Form6->ClientWidth(), qPrintable(l->text()));
    QVERIFY(Form6->Label4->x() + Form6->Label4->width() < Form6->Label5->x());
    QVERIFY(QFontMetrics(Form6->Label5->font()).horizontalAdvance(Form6->Label5->text()) <=
            Form6->Label5->width());
}

// However small or strongly scaled the screen, the panel lies on its free
// area, frame included, with the layout it was drawn with: the same
// proportions, every text inside it and clear of "zur Homepage". Where the
// screen has room for it as drawn, it is as drawn.
void PromoTest::passtAufDenBildschirm()
{
    starten({});
    QTRY_VERIFY(Form6->isVisible());
    const QRect frei = Form6->screen()->availableGeometry();
    const QRect aussen(Form6->Left(), Form6->Top(), Form6->Width(), Form6->Height());
    QVERIFY2(frei.contains(aussen), qPrintable(QStringLiteral("panel %1,%2 %3x%4 on a free area of %5,%6 %7x%8")
                                                   .arg(aussen.x())
                                                   .arg(aussen.y())
                                                   .arg(aussen.width())
                                                   .arg(aussen.height())
                                                   .arg(frei.x())
                                                   .arg(frei.y())
                                                   .arg(frei.width())
                                                   .arg(frei.height())));
    if (frei.width() >= 700 && frei.height() >= 300)
        QCOMPARE(QSize(Form6->ClientWidth(), Form6->ClientHeight()), QSize(632, 193));
    const double seiten = double(Form6->ClientWidth()) / Form6->ClientHeight();
    QVERIFY2(std::abs(seiten - 632.0 / 193.0) < 0.05, qPrintable(QString::number(seiten)));
    for (vcl::TLabel* l : {Form6->Label1, Form6->Label2, Form6->Label3, Form6->Label4, Form6->Label5})
        QVERIFY2(l->x() + l->Width() <= Form6->ClientWidth(), qPrintable(l->text()));
    QVERIFY(Form6->Label4->x() + Form6->Label4->Width() < Form6->Label5->x());
    QVERIFY(QFontMetrics(Form6->Label5->font()).horizontalAdvance(Form6->Label5->text()) <=
            Form6->Label5->width());
    // The banner spans the panel's width.
    QCOMPARE(Form6->Image1->width(), Form6->ClientWidth());
}

void PromoTest::f1OhneHilfe()
{
    int hilfeAnfragen = 0;
    rtl::setWinHelpHandler([&](QWidget*, const std::string&, unsigned, quintptr) {
        ++hilfeAnfragen;
        return true;
    });
    starten({});
    QTRY_VERIFY(Form6->isActiveWindow());

    QTest::keyClick(Form6, Qt::Key_F1);
    const int aufDemPanel = hilfeAnfragen;
    // The same key on the main menu does ask for help.
    Form1->activateWindow();
    QTRY_VERIFY(Form1->isActiveWindow());
    QTest::keyClick(Form1, Qt::Key_F1);

    QCOMPARE(aufDemPanel, 0);
    QVERIFY(hilfeAnfragen > 0);
}

void PromoTest::shellOeffnetNurWebseiten_data()
{
    QTest::addColumn<QString>("operation"); // null: no operation given
    QTest::addColumn<QString>("adresse");
    QTest::addColumn<bool>("geoeffnet");

    QTest::newRow("Homepage") << "open" << QString::fromStdString(homepage_adresse) << true;
    QTest::newRow("http") << "open" << "http://www.zelmo-bruchrechnen.de/tipps.html" << true;
    QTest::newRow("ohne Operation") << QString() << QString::fromStdString(homepage_adresse) << true;
    QTest::newRow("andere Operation") << "print" << QString::fromStdString(homepage_adresse) << false;
    QTest::newRow("Datei") << "open" << "file:///etc/passwd" << false;
    QTest::newRow("Skript") << "open" << "javascript:alert(1)" << false;
    QTest::newRow("ftp") << "open" << "ftp://www.zelmo-bruchrechnen.de/" << false;
    QTest::newRow("ohne Host") << "open" << "https:///bruchrechnen" << false;
    QTest::newRow("Leerzeichen") << "open" << "https://www.zelmo-bruchrechnen.de/ x" << false;
}

void PromoTest::shellOeffnetNurWebseiten()
{
    QFETCH(QString, operation);
    QFETCH(QString, adresse);
    QFETCH(bool, geoeffnet);

    rtl::setShellExecuteHandler({});
    UrlEmpfaenger empfaenger;
    const QStringList schemata{"http", "https", "file", "javascript", "ftp"};
    for (const QString& s : schemata) QDesktopServices::setUrlHandler(s, &empfaenger, "oeffnen");

    const QByteArray op = operation.toUtf8();
    const bool ergebnis = rtl::ShellExecuteA(nullptr, operation.isNull() ? nullptr : op.constData(),
                                             adresse.toStdString(), nullptr, nullptr, rtl::SW_SHOWNORMAL);

    for (const QString& s : schemata) QDesktopServices::unsetUrlHandler(s);
    QCOMPARE(ergebnis, geoeffnet);
    QCOMPARE(empfaenger.urls.size(), geoeffnet ? 1 : 0);
    if (geoeffnet) QCOMPARE(empfaenger.urls.front(), QUrl(adresse));
}

QTEST_MAIN(PromoTest)
#include "test_promo.moc"
