// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Keys as the handlers see them, and the watch over keys held down.
#include "platform/keys.h"

#include "platform/vcl.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>

namespace vcl {

int keyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_F1:
        return VK_F1;
    default:
        return qtKey;
    }
}

TShiftState shiftState(Qt::KeyboardModifiers mods)
{
    TShiftState s = 0;
    if (mods & Qt::ShiftModifier) s |= ssShift;
    if (mods & Qt::AltModifier) s |= ssAlt;
    if (mods & Qt::ControlModifier) s |= ssCtrl;
    return s;
}

namespace {
// Keys held down, as the keyboard reports them to the program's windows.
//
// X repeats a held key as a release and a press with one time stamp. Qt flags
// the two as a repeat only when the press is already queued behind the
// release as it handles that; on a busy machine it often is not, and the pair
// arrives as a key let go and pressed again. A release followed by a press of
// the same key at the same time is one repeat, whatever the flag says.
//
// A key that went down in one window presses nothing in another until it has
// come up: a held access key opens a window at once, and its repeats reach
// that window, where a button may have the same access key. The press, its
// shortcut and its key events are held back there.
class HeldKeys : public QObject {
public:
    // The press being handled repeats a held key.
    bool repeating = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
        // A window hands its key events on to its focused control, where
        // they are seen.
        if (!watched->isWidgetType()) return false;
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        auto* ke = static_cast<QKeyEvent*>(e);
        Key& key = keys_[id(ke)];
        const ulong time = ke->timestamp();
        if (type == QEvent::KeyRelease) {
            if (!ke->isAutoRepeat()) {
                key.down = false;
                key.releasedAt = time;
                repeating = false;
            }
            return false;
        }
        // The same press again, offered to the next receiver in its window.
        const bool seen = key.down && time == key.pressedAt && window == key.reached;
        if (!seen) {
            // Only the window system's own events are paired: keys made up
            // by a program come one after another within the same
            // millisecond, and have no scan code.
            const bool paired = !key.down && ke->nativeScanCode() != 0 && time == key.releasedAt;
            if (paired) {
                key.repeat = true;
            } else if (ke->isAutoRepeat()) {
                // Held since before any of our windows saw it go down.
                if (!key.down) key.window = nullptr;
                key.repeat = true;
            } else {
                key.window = window;
                key.repeat = false;
            }
            key.down = true;
            key.pressedAt = time;
            key.reached = window;
        }
        repeating = key.repeat;
        if (key.window == window) return false;
        // No shortcut for it, and no key event either.
        if (type == QEvent::ShortcutOverride) e->accept();
        return true;
    }

private:
    struct Key {
        QPointer<const QWidget> window; // where it went down; none where that was not seen
        QPointer<const QWidget> reached; // where its last press went
        ulong pressedAt = 0;
        ulong releasedAt = 0;
        bool down = false;
        bool repeat = false;
    };

    static quint64 id(const QKeyEvent* e)
    {
        // The key on the keyboard where the window system names it, which
        // stays one key whatever the modifiers make of it.
        if (e->nativeScanCode() != 0) return e->nativeScanCode();
        return (quint64(1) << 32) | quint32(e->key());
    }

    QHash<quint64, Key> keys_;
};

HeldKeys* heldKeys()
{
    // One per application object, which owns it.
    static QPointer<HeldKeys> watch;
    if (!watch && QCoreApplication::instance()) {
        watch = new HeldKeys;
        watch->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
        mendLostKeyReleases();
    }
    return watch;
}
} // namespace

bool repeatsHeldKey(const QKeyEvent* e)
{
    if (e->isAutoRepeat()) return true;
    const HeldKeys* watch = heldKeys();
    return watch && watch->repeating;
}

void watchHeldKeys()
{
    heldKeys();
}

bool heldKeyRepeating()
{
    const HeldKeys* watch = heldKeys();
    return watch && watch->repeating;
}

} // namespace vcl
