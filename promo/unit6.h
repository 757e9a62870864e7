// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The promotion panel: a stay-on-top window under the main menu that points
// to the program's web site. Shown by the main menu's activation; once
// closed it stays away for the rest of the run. It knows the main menu only
// as the window it hangs from, which the start-up hands it.
#pragma once

#include <string>
#include <vector>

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
    // Top-left corner at the main window's outer bottom-left corner, as far
    // as the panel stays on its screen's free area.
    void platzieren();
    // Makes the panel fit its screen's free area: on a small or strongly
    // scaled screen it shrinks as a whole, the same layout at a smaller size,
    // and moves back onto the free area. Where it fits, it keeps its size.
    void einpassen();

    void setVisible(bool visible) override;

    // The window the panel hangs from, which also owns the browser request.
    vcl::TForm* Hauptfenster = nullptr;
    // Called when the panel is closed: the main window shows it no more.
    vcl::TNotifyEvent OnGeschlossen;

private:
    void homepage_oeffnen();

    // Each control's place and font size as drawn, for the panel at full size.
    struct Vorlage {
        QWidget* control;
        QRect geometrie;
        int schrift;
    };
    std::vector<Vorlage> vorlagen_;
    double massstab_ = 1.0;
};

extern TForm6* Form6;
