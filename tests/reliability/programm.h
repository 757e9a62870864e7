// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Shared by the reliability tests: starts and ends the program as its entry
// point does, records what it asks of the platform (message boxes, help
// requests, the shell), and presses keys and mouse buttons the way the
// window system delivers them.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QtTest/qtestkeyboard.h> // qt_sendShortcutOverrideEvent, Qt's entry to the shortcut map
#include <QtTest/qtestspontaneevent.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/drive.h"
#include "tests/support/quiet_log.h"
#include "app/start.h"
#include "app/unit1.h"
#include "engine/unit4.h"
#include "platform/application.h"
#include "platform/shell.h"
#include "platform/winhelp.h"
#include "promo/unit6.h"
#include "tools/unit2.h"
#include "ui/unit3.h"
#include "ui/unit5.h"

namespace probe {

struct Box {
    std::string text, caption;
    int flags;
};

struct HelpRequest {
    QWidget* owner;
    std::string file;
    unsigned command;
    std::string data; // the command text, or the number in decimal
    bool accepted;
};

struct ShellRequest {
    QWidget* owner;
    std::string operation, file;
    bool withoutParameters, withoutDirectory;
    int showCmd;
};

// Everything the program asked of the platform.
struct Recorder {
    std::vector<Box> boxes;
    std::vector<HelpRequest> help;
    std::vector<ShellRequest> shell;
    // Whether the viewer takes the contents request of a topic jump.
    std::function<bool()> acceptContents = [] { return true; };

    void install()
    {
        Application.setMessageBoxHandler([this](const std::string& t, const std::string& c, int f) {
            boxes.push_back({t, c, f});
            return vcl::IDOK;
        });
        rtl::setWinHelpHandler([this](QWidget* owner, const std::string& file, unsigned command, quintptr data) {
            const std::string text = command == rtl::HELP_COMMAND
                                         ? std::string(data ? reinterpret_cast<const char*>(data) : "")
                                         : std::to_string(static_cast<qintptr>(data));
            const bool ok = command != rtl::HELP_CONTENTS || acceptContents();
            help.push_back({owner, file, command, text, ok});
            return ok;
        });
        rtl::setShellExecuteHandler([this](QWidget* owner, const char* operation, const std::string& file,
                                           const char* parameters, const char* directory, int showCmd) {
            shell.push_back({owner, operation ? operation : "", file, parameters == nullptr, directory == nullptr,
                             showCmd});
            return true;
        });
    }

    void clear()
    {
        boxes.clear();
        help.clear();
        shell.clear();
    }
};

// Once per process: the application object and a quiet log.
inline void initialise()
{
    quietOffscreenLog();
    int argc = 0;
    Application.Initialize(argc, nullptr);
}

// What a new process starts with: the engine's and the exercise window's
// module state at their start values.
inline void freshModuleState()
{
    Unit4::strichrechnung = false;
    Unit4::punktrechnung = false;
    Unit4::max_terme = 0;
    Unit4::optionen_titel.clear();
    Unit4::uebung_titel.clear();
    Unit4::aufgabe = {};
    Unit5::wartet_auf_ergebnis = false;
    Unit5::anzahl_richtig = 0;
    Unit5::anzahl_aufgaben = 0;
}

// Start-up up to the event loop, with the given command line.
inline void startProgram(const std::vector<std::string>& commandLine)
{
    rtl::SetCommandLine(commandLine);
    zelmo_vorbereiten();
}

// The end of the run: the windows are destroyed, help is told to quit.
inline void endProgram()
{
    Application.Finalize();
}

using drive::later;

// ---- input as the window system delivers it

// The time stamp of the next key event: one of its own, or that of the one
// before.
inline ulong keyTime(bool same = false)
{
    static ulong timestamp = 0;
    if (!same || timestamp == 0) ++timestamp;
    return timestamp;
}

// One key press or release to the widget that has the keyboard focus;
// a press first goes through the shortcut map, where access keys live.
// A held key repeats: the window system sends a release and a press marked
// as auto-repeated for every repeat. A scan code makes it an event of the
// window system, whose press offers the focused control its shortcut
// override with that code before the shortcut map is tried.
inline void key(QWidget* w, bool press, int code, Qt::KeyboardModifiers mods = Qt::NoModifier,
                const QString& text = QString(), bool repeat = false, ulong timestamp = 0, quint32 scanCode = 0)
{
    if (timestamp == 0) timestamp = keyTime();
    QPointer<QWidget> guard(w);
    if (press && scanCode != 0) {
        QKeyEvent override(QEvent::ShortcutOverride, code, mods, scanCode, 0, 0, text, repeat);
        override.setTimestamp(timestamp);
        qApp->notify(w, &override);
        if (override.isAccepted() || !guard) return;
    }
    if (press && qt_sendShortcutOverrideEvent(w, timestamp, code, mods, text, repeat)) return;
    if (!guard) return;
    QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, code, mods, scanCode, 0, 0, text, repeat);
    e.setTimestamp(timestamp);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
}

inline void keyClick(QWidget* w, int code, Qt::KeyboardModifiers mods = Qt::NoModifier,
                     const QString& text = QString())
{
    QPointer<QWidget> guard(w);
    key(w, true, code, mods, text);
    if (guard) key(w, false, code, mods, text);
}

// How the window system reports the repeats of a held key.
enum class Repeats {
    // A release and a press, both marked as auto-repeated.
    flagged,
    // The same pair unmarked, at one time stamp: X's repeat, where Qt did not
    // find the press queued behind the release yet (on a busy machine). The
    // events carry a scan code, as the window system's do.
    unflagged,
};

// A key held down for some repeats, each event sent to whatever has the
// focus by then, one per turn of the event loop: a press may open a modal
// window, in whose loop the rest then arrives. An event finds no focus while
// a window is on its way; the window system sends the two events of one
// repeat to one place, so a press goes only where its release went. done is
// set after the release.
inline void hold(int code, Qt::KeyboardModifiers mods, const QString& text, int repeats, bool& done,
                 Repeats how = Repeats::flagged)
{
    done = false;
    auto step = std::make_shared<std::function<void(int)>>();
    auto released = std::make_shared<QPointer<QWidget>>();
    *step = [=, &done, weak = std::weak_ptr<std::function<void(int)>>(step)](int n) {
        const int events = 2 * repeats + 2;
        // The next event is queued first: this one may open a modal window
        // and return only when that has closed.
        if (n + 1 < events) {
            if (auto next = weak.lock()) later([next, n] { (*next)(n + 1); });
        }
        const bool press = n == 0 || (n < events - 1 && n % 2 == 0);
        const bool repeat = n > 0 && n < events - 1;
        const bool unflagged = how == Repeats::unflagged;
        const ulong at = keyTime(repeat && press && unflagged);
        QWidget* w = repeat && press ? released->data() : QApplication::focusWidget();
        if (repeat && !press) *released = w;
        if (w) key(w, press, code, mods, text, repeat && !unflagged, at, unflagged ? 0x100 : 0);
        if (n + 1 == events) done = true;
    };
    later([step] { (*step)(0); });
}

// Types text character by character, as a keyboard with such keys would.
// Characters that no key produces (control characters) reach the field
// without a key code, the way an input method hands them over.
inline void type(QWidget* w, const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        QString ch = text.mid(i, 1);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ch = text.mid(i, 2);
            ++i;
        }
        int code = Qt::Key_unknown;
        const char16_t u = ch.size() == 1 ? QChar(ch.at(0)).toUpper().unicode() : 0;
        if ((u >= 0x20 && u <= 0x7e) || (u >= 0xa0 && u <= 0xff)) code = u;
        keyClick(w, code, Qt::NoModifier, ch);
    }
}

// Pastes through the clipboard with Ctrl+V.
inline void paste(QWidget* w, const QString& text)
{
    QApplication::clipboard()->setText(text);
    keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

inline void mouseClick(QWidget* w, QPoint pos = QPoint(-1, -1))
{
    if (pos.x() < 0) pos = w->rect().center();
    const QPointF local(pos), global(w->mapToGlobal(pos));
    QPointer<QWidget> guard(w);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&press);
    qApp->notify(w, &press);
    if (!guard) return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&release);
    qApp->notify(w, &release);
}

// One exercise in the open exercise window, as a pupil does it: the answer
// typed into both fields, Enter released to check it, Enter again for the
// next exercise. The answer is the solution, or one more than its
// numerator. False when the verdict or the next exercise did not come.
inline bool exercise(bool right)
{
    const int32_t z = Unit4::aufgabe.ergebnis_zaehler;
    const uint16_t n = Unit4::aufgabe.ergebnis_nenner;
    const QString zaehler = QString::number(right ? z : z + 1);
    const QString nenner = n == 1 && right ? QString() : QString::number(n);
    if (!Unit5::wartet_auf_ergebnis || !Form5->Edit1->text().isEmpty()) return false;
    Form5->Edit1->setFocus();
    type(Form5->Edit1->lineEdit(), zaehler);
    keyClick(Form5->Edit1->lineEdit(), Qt::Key_Tab, Qt::NoModifier, "\t");
    type(Form5->Edit2->lineEdit(), nenner);
    keyClick(Form5->Edit2->lineEdit(), Qt::Key_Return, Qt::NoModifier, "\r");
    if (Unit5::wartet_auf_ergebnis || Form5->Label1->text() != (right ? "RICHTIG" : "FALSCH")) return false;
    keyClick(Form5->Edit2->lineEdit(), Qt::Key_Enter, Qt::KeypadModifier, "\r");
    return Unit5::wartet_auf_ergebnis && Form5->Label1->text().isEmpty();
}

// Resident memory of this process in kB, from /proc/self/status.
inline long residentKb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    }
    std::fclose(f);
    return kb;
}

} // namespace probe
