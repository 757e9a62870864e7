// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "promo/unit6.h"

#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "platform/shell.h"

using namespace vcl;

TForm6* Form6 = nullptr;

namespace {
// The panel's client area as drawn.
constexpr int kBreite = 632;
constexpr int kHoehe = 193;
// A frame the window manager has not told yet is taken as a usual one.
constexpr QMargins kUeblicherRahmen(8, 36, 8, 8);
} // namespace

TForm6::TForm6()
{
    // The banner is compiled into the forms library; a static library needs
    // its resources registered by hand.
    Q_INIT_RESOURCE(promo);

    setCaption(toStd(QUrl(toQ(homepage_adresse)).host()));
    setClientSize(kBreite, kHoehe);
    setBorder(TBorderIcons::systemMenu, true);
    CloseAction = TCloseAction::hide;

    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::HighlightedText));
    setPalette(pal);
    // The texts keep their colours while a modal window has the panel disabled.
    const QColor text = pal.color(QPalette::Active, QPalette::WindowText);

    Label1 = new TLabel(this, 8, 0, 24, uiFont(21), "Noch mehr Bruchrechnen auf der Zelmo-Homepage!");
    Label2 = new TLabel(this, 32, 32, 18, uiFont(16), "Kostenlose Übungsaufgaben mit Lösungen zum Ausdrucken");
    Label3 = new TLabel(this, 32, 56, 18, uiFont(16),
                        "Tipps und Erklärungen zum Kürzen, Erweitern und Gleichnamigmachen");
    Label4 = new TLabel(this, 32, 80, 18, uiFont(16), "Neue Versionen von Zelmo zum Herunterladen");
    for (TLabel* l : {Label1, Label2, Label3, Label4}) l->setFontColor(text);

    Label5 = new TLabel(this, 512, 80, 19, uiFont(16, true, true), "zur Homepage");
    Label5->AutoSize = false;
    Label5->SetBounds(512, 80, 112, 19);
    Label5->setFontColor(Qt::blue);
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->OnClick = [this] { Label5Click(); };
    Label5->setAccessibleDescription("Öffnet die Zelmo-Homepage im Browser");

    Image1 = new TImage(this, 0, 104, 632, 92);
    // Decoded when the panel is first drawn: started with "adfree" it never is.
    Image1->setPictureFile(QStringLiteral(":/promo/banner.png"));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->OnClick = [this] { Image1Click(); };
    // What the banner shows, for a screen reader.
    Image1->setAccessibleName("Zelmo: Bruchrechnen üben – Schritt für Schritt, www.zelmo-bruchrechnen.de");
    Image1->setAccessibleDescription("Öffnet die Zelmo-Homepage im Browser");

    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, Label3, Label4, Label5, Image1})
        vorlagen_.push_back({w, w->geometry(), w->font().pixelSize()});
}

void TForm6::setVisible(bool visible)
{
    // Fitted before it appears, so that it never shows running off the screen.
    if (visible) einpassen();
    TForm::setVisible(visible);
}

void TForm6::einpassen()
{
    const QScreen* s = screen();
    if (!s) return;
    const QRect frei = s->availableGeometry();
    QMargins rahmen(0, 0, Width() - ClientWidth(), Height() - ClientHeight());
    if (rahmen.right() <= 0 && rahmen.bottom() <= 0)
        rahmen = QMargins(0, 0, kUeblicherRahmen.left() + kUeblicherRahmen.right(),
                          kUeblicherRahmen.top() + kUeblicherRahmen.bottom());
    const double massstab = std::min({1.0, double(frei.width() - rahmen.right()) / kBreite,
                                      double(frei.height() - rahmen.bottom()) / kHoehe});
    if (massstab > 0 && massstab != massstab_) {
        massstab_ = massstab;
        const auto mal = [massstab](int v) { return int(std::floor(v * massstab)); };
        for (const Vorlage& v : vorlagen_) {
            const QRect& g = v.geometrie;
            // A label that follows its text keeps its width, which the new
            // font then sets.
            auto* label = qobject_cast<TLabel*>(v.control);
            const int breite = label && label->AutoSize ? v.control->width() : std::max(1, mal(g.width()));
            v.control->setGeometry(mal(g.x()), mal(g.y()), breite, std::max(1, mal(g.height())));
            if (v.schrift > 0) {
                QFont f = v.control->font();
                f.setPixelSize(std::max(1, mal(v.schrift)));
                v.control->setFont(f);
            }
        }
        setClientSize(mal(kBreite), mal(kHoehe));
    }
    // Back onto the free area, where it reaches past it.
    const int breite = ClientWidth() + rahmen.right(), hoehe = ClientHeight() + rahmen.bottom();
    const int links = std::max(frei.left(), std::min(Left(), frei.right() + 1 - breite));
    const int oben = std::max(frei.top(), std::min(Top(), frei.bottom() + 1 - hoehe));
    if (links != Left() || oben != Top()) move(links, oben);
}

void TForm6::platzieren()
{
    if (!Hauptfenster) return;
    setLeft(Hauptfenster->Left());
    setTop(Hauptfenster->Top() + Hauptfenster->Height());
    einpassen();
}

void TForm6::FormActivate()
{
    platzieren();
}

void TForm6::FormClose()
{
    // Hidden for the rest of the run; nothing brings it back.
    if (OnGeschlossen) OnGeschlossen();
}

void TForm6::homepage_oeffnen()
{
    // Whether a browser came up is not our business: nothing is reported.
    rtl::ShellExecuteA(Hauptfenster, "open", homepage_adresse, nullptr, nullptr, rtl::SW_SHOWNORMAL);
}

void TForm6::Image1Click()
{
    homepage_oeffnen();
}

void TForm6::Label5Click()
{
    homepage_oeffnen();
}
