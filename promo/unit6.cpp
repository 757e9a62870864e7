// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "promo/unit6.h"

#include <QApplication>
#include <QUrl>

#include "app/unit1.h"
#include "platform/shell.h"

using namespace vcl;

TForm6* Form6 = nullptr;

TForm6::TForm6()
{
    // The banner is compiled into the forms library; a static library needs
    // its resources registered by hand.
    Q_INIT_RESOURCE(promo);

    setCaption(toStd(QUrl(toQ(homepage_adresse)).host()));
    setClientSize(632, 193);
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

    // Keeps the panel above the program's other windows also where the
    // window manager ignores the stay-on-top hint, or where there is none.
    qApp->installEventFilter(this);
}

void TForm6::platzieren()
{
    // Top-left corner at the main window's outer bottom-left corner.
    setLeft(Form1->Left());
    setTop(Form1->Top() + Form1->Height());
}

void TForm6::FormActivate()
{
    platzieren();
}

void TForm6::FormClose()
{
    // Hidden for the rest of the run; nothing brings it back.
    Form1->werbung_zeigen = false;
}

void TForm6::homepage_oeffnen()
{
    // Whether a browser came up is not our business: nothing is reported.
    rtl::ShellExecuteA(Form1, "open", homepage_adresse, nullptr, nullptr, rtl::SW_SHOWNORMAL);
}

void TForm6::Image1Click()
{
    homepage_oeffnen();
}

void TForm6::Label5Click()
{
    homepage_oeffnen();
}

bool TForm6::event(QEvent* e)
{
    // While a modal window is open the panel takes no input. A window
    // manager may still give it the focus on a click; hand the focus back
    // to the modal window at once, and let the panel not count as activated.
    if (e->type() == QEvent::WindowActivate && !isEnabled()) {
        for (TForm* f : Application.Forms()) {
            if (f != this && f->isModal() && f->isEnabled() && f->isVisible()) {
                QMetaObject::invokeMethod(
                    f, [f] { f->activateWindow(); }, Qt::QueuedConnection);
                return QWidget::event(e);
            }
        }
    }
    return TForm::event(e);
}

bool TForm6::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type type = e->type();
    if (type != QEvent::Show && type != QEvent::WindowActivate && type != QEvent::Move &&
        type != QEvent::Resize)
        return false;
    if (watched == Form1) hauptfenster_beobachten(type);
    if (type == QEvent::Show || type == QEvent::WindowActivate) anheben(watched);
    return false;
}

void TForm6::hauptfenster_beobachten(QEvent::Type type)
{
    // A window manager unframes a hidden window and frames it again when it
    // is shown; until then its position and outer height are stale, and its
    // activation may come first. So a placement made meanwhile is made again
    // once the frame is there. Later moves are the pupil's and are left alone.
    // Without a window manager there is never a frame, and nothing is stale.
    const bool gerahmt = Form1->frameGeometry().size() != Form1->size();
    if (type == QEvent::Show) {
        hauptfenster_gerahmt = gerahmt;
        return;
    }
    if ((type == QEvent::Move || type == QEvent::Resize) && !hauptfenster_gerahmt && gerahmt) {
        hauptfenster_gerahmt = true;
        if (isVisible() && Form1->werbung_zeigen) platzieren();
    }
}

void TForm6::anheben(QObject* watched)
{
    if (watched == this || !watched->isWidgetType()) return;
    auto* w = static_cast<QWidget*>(watched);
    const Qt::WindowType type = w->windowType();
    if (!w->isWindow() || (type != Qt::Window && type != Qt::Dialog) || !isVisible() || anheben_geplant)
        return;
    // Raised after the other window has been mapped and raised itself;
    // raising only restacks, so the other window keeps the focus.
    anheben_geplant = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            anheben_geplant = false;
            if (isVisible()) raise();
        },
        Qt::QueuedConnection);
}
