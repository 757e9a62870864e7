// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Shared by the window tests: the one way to run part of a test inside a
// modal window, reached the way a pupil reaches it. A check that fails in
// there ends that part at once and closes the window it opened, so the test
// fails with its message instead of waiting in a loop nobody ends.
#pragma once

#include <QTimer>
#include <QtTest>

#include <functional>
#include <string>
#include <utility>

#include "app/unit1.h"
#include "platform/forms.h"
#include "tools/unit2.h"
#include "ui/unit3.h"
#include "ui/unit5.h"

namespace drive {

// Runs fn once control is back in whatever event loop runs then.
inline void later(std::function<void()> fn)
{
    QTimer::singleShot(0, qApp, std::move(fn));
}

// Calls open, which is to show window modally; body runs inside that
// window's loop once it has started, then close ends it unless body already
// did. A failed check in body ends the display at once instead. Fails the
// test when the window never opens or close leaves it open. True when
// everything in it passed.
inline bool inModal(const std::function<void()>& open, vcl::TForm* window, const std::function<void()>& close,
                    const std::function<void()>& body)
{
    // After a failure nothing more is opened: the test is on its way out.
    if (QTest::currentTestFailed()) return false;
    bool ran = false, stayedOpen = false;
    // Waits for the modal display itself: opening may let events through
    // before the window is modal. Owned here, so that it never fires once
    // this call has returned, also when the window never opened.
    QTimer poll;
    poll.setInterval(1);
    // Open, and no result set yet that ends the display.
    const auto open_ = [window] { return window->isModal() && window->ModalResult() == vcl::mrNone; };
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!open_()) return;
        poll.stop();
        ran = true;
        body();
        if (!open_()) return;
        if (!QTest::currentTestFailed()) close();
        if (!open_()) return;
        stayedOpen = !QTest::currentTestFailed();
        window->setModalResult(vcl::mrCancel);
    });
    poll.start();
    open();
    if (!ran) {
        QTest::qFail(qPrintable(QStringLiteral("%1 did not open modally").arg(window->metaObject()->className())),
                     __FILE__, __LINE__);
        return false;
    }
    if (stayedOpen) {
        QTest::qFail(qPrintable(QStringLiteral("%1 stayed open").arg(window->metaObject()->className())),
                     __FILE__, __LINE__);
        return false;
    }
    return !QTest::currentTestFailed();
}

// The same, opened by a button and closed by another.
inline bool inModal(vcl::TButton* opener, vcl::TForm* window, vcl::TButton* closer,
                    const std::function<void()>& body)
{
    return inModal([opener] { opener->click(); }, window, [closer] { closer->click(); }, body);
}

// The options dialog through a drill button, left through "&Abbrechen".
inline bool inDrill(vcl::TButton* drillButton, const std::function<void()>& body)
{
    return inModal(drillButton, Form3, Form3->Button2, body);
}

// From the options dialog: "&Starten", and body in the exercise window,
// which "&Abbruch" then closes.
inline bool inExercise(const std::function<void()>& body)
{
    return inModal(Form3->Button1, Form5, Form5->Button2, body);
}

// The same with the term count and the largest denominator typed first.
inline bool inExercise(const std::string& terme, const std::string& nenner, const std::function<void()>& body)
{
    Form3->ComboBox1->setTextStd(terme);
    Form3->ComboBox2->setTextStd(nenner);
    return inExercise(body);
}

// The factorisation window from the main menu, left through "&Zurück".
inline bool inFactorisation(const std::function<void()>& body)
{
    return inModal(Form1->Button2, Form2, Form2->Button1, body);
}

} // namespace drive
