// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The promotion panel: a stay-on-top window under the main menu that points
// to the program's web site. Shown by the main menu's activation; once
// closed it stays away for the rest of the run.
#pragma once

#include <QEvent>

#include <string>

#include "platform/forms.h"

// The promoted site; the panel's caption shows its host name.
inline const std::string homepage_adresse = "https://www.zelmo-bruchrechnen.de/";

class TForm6 : public vcl::TForm {
    Q_OBJECT
public:
    TForm6();

    vcl::TLabel* Label1; // heading
    vcl::TLabel* Label2; // three lines about the site
    vcl::TLabel* Label3;
    vcl::TLabel* Label4;
    vcl::TLabel* Label5; // "zur Homepage"
    vcl::TImage* Image1; // banner

    void FormActivate() override;
    void FormClose() override;
    void Image1Click();
    void Label5Click();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void platzieren();
    void hauptfenster_beobachten(QEvent::Type type);
    void anheben(QObject* watched);
    void homepage_oeffnen();
    bool anheben_geplant = false;
    // False while the main window, shown unframed, waits for the window
    // manager's frame; its outer geometry is not to be trusted meanwhile.
    bool hauptfenster_gerahmt = true;
};

extern TForm6* Form6;
