// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Shared by the window tests: runs part of a test inside a modal window,
// reached the way a pupil reaches it, and closes that window afterwards if
// that part left it open.
#pragma once

#include <QTimer>
#include <QtTest>

#include <functional>
#include <string>
#include <utility>

#include "app/unit1.h"
#include "tools/unit2.h"
#include "ui/unit3.h"
#include "ui/unit5.h"

namespace drive {

// Presses opener, which shows window modally; body runs inside that window's
// loop, then closer ends it unless body already did. Fails the test when the
// window never opened.
inline void inModal(vcl::TButton* opener, vcl::TForm* window, vcl::TButton* closer,
                    const std::function<void()>& body)
{
    bool ran = false;
    QTimer::singleShot(0, qApp, [&] {
        ran = true;
        body();
        if (window->isModal()) closer->click();
    });
    opener->click();
    QVERIFY(ran);
}

// The options dialog through a drill button, left through "&Abbrechen".
inline void inDrill(vcl::TButton* drillButton, const std::function<void()>& body)
{
    inModal(drillButton, Form3, Form3->Button2, body);
}

// From the options dialog: "&Starten", and body in the exercise window,
// which "&Abbruch" then closes.
inline void inExercise(const std::function<void()>& body)
{
    inModal(Form3->Button1, Form5, Form5->Button2, body);
}

// The same with the term count and the largest denominator typed first.
inline void inExercise(const std::string& terme, const std::string& nenner, const std::function<void()>& body)
{
    Form3->ComboBox1->setTextStd(terme);
    Form3->ComboBox2->setTextStd(nenner);
    inExercise(body);
}

// The factorisation window from the main menu, left through "&Zurück".
inline void inFactorisation(const std::function<void()>& body)
{
    inModal(Form1->Button2, Form2, Form2->Button1, body);
}

} // namespace drive
