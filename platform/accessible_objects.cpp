// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The objects the windows make for assistive technology: texts that stand
// for controls, and announcers with their braille lines.
#include "platform/accessible.h"

#include "platform/accessible_events.h"
#include "platform/vcl.h"

#include <QTimer>

#include <algorithm>

namespace vcl {

// ---- TAccessibleText

TAccessibleText::TAccessibleText(QWidget* owner, std::vector<QWidget*> pieces, std::string description,
                                 TextFn text, RectFn rect)
    : QObject(owner), description_(std::move(description)), text_(std::move(text)), rect_(std::move(rect)),
      ownerType_(owner->metaObject())
{
    for (QWidget* p : pieces) pieces_.emplace_back(p);
}

bool TAccessibleText::ownerAlive() const
{
    // While the owner is being destroyed it is no longer of its own type.
    return Owner()->metaObject()->inherits(ownerType_);
}

std::string TAccessibleText::Text() const
{
    return text_ && ownerAlive() ? text_() : std::string();
}

bool TAccessibleText::covers(const QWidget* w) const
{
    return std::any_of(pieces_.begin(), pieces_.end(), [w](const QPointer<QWidget>& p) { return p == w; });
}

bool TAccessibleText::Visible() const
{
    if (!ownerAlive() || !Owner()->isVisible() || Text().empty()) return false;
    if (pieces_.empty()) return true;
    return std::any_of(pieces_.begin(), pieces_.end(), [](const QPointer<QWidget>& p) { return p && !p->isHidden(); });
}

QRect TAccessibleText::Bounds() const
{
    if (!ownerAlive()) return QRect();
    if (rect_) return rect_();
    QRect r;
    for (const QPointer<QWidget>& p : pieces_)
        if (p && !p->isHidden()) r |= p->geometry();
    return r;
}

void TAccessibleText::Changed()
{
    const bool visible = Visible();
    if (visible != shown_) {
        shown_ = visible;
        if (visible) renew(this);
        send(this, visible ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    }
    if (visible) send(this, QAccessible::NameChanged);
}

TAccessibleText* nameInReview(TEdit* edit, std::string name)
{
    // A screen reader reads a field's text in its review only when it has a
    // letter or a digit; else it reads the field's name in its place.
    const auto readable = [edit] {
        if (!edit->HandleAllocated()) return false;
        const QString typed = edit->lineEdit()->text();
        return std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.isLetterOrNumber(); });
    };
    auto* text = new TAccessibleText(
        edit->parentWidget(), {}, {}, [name, readable] { return readable() ? name : std::string(); },
        [edit] { return QRect(edit->x() - 1, edit->y(), 1, edit->height()); });
    // Told only when it appears or goes, not at every key.
    QObject::connect(edit, &TEdit::textChanged, text, [text, shown = false]() mutable {
        if (text->Visible() == shown) return;
        shown = !shown;
        text->Changed();
    });
    return text;
}

// ---- TAnnouncer

TBrailleLine::TBrailleLine(TAnnouncer* announcer) : QObject(announcer) {}

TAnnouncer* TBrailleLine::Announcer() const
{
    return static_cast<TAnnouncer*>(parent());
}

TAnnouncer::TAnnouncer(QWidget* owner) : QObject(owner), brailleLine_(new TBrailleLine(this))
{
    owner->window()->installEventFilter(this);
    announcers().push_back(this);
}

TAnnouncer::~TAnnouncer()
{
    auto& all = announcers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool TAnnouncer::Visible() const
{
    return Owner()->isVisible() && !text_.empty();
}

void TAnnouncer::Announce(const std::string& text, const std::string& braille)
{
    text_ = text;
    braille_ = braille;
    pending_ = false;
    if (!Visible()) return;
    // A message made while the window opens waits until it is active: the
    // screen reader first reads out the window, and would cut it short. A
    // window the window manager never activates gets it after a second.
    if (!Owner()->window()->isActiveWindow()) {
        pending_ = true;
        QTimer::singleShot(1000, this, [this] { speakPending(); });
        return;
    }
    speak();
}

void TAnnouncer::speakPending()
{
    if (!pending_) return;
    pending_ = false;
    if (Visible()) speak();
}

void TAnnouncer::speak()
{
    // A notification is read out as it appears; one that stays is not read
    // again, so each message makes it go and come back.
    send(this, QAccessible::ObjectHide);
    send(this, QAccessible::NameChanged);
    send(this, QAccessible::ObjectShow);
    announceToSystem(Owner()->window(), text_);
}

bool TAnnouncer::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Owner()->window()) {
        // After the window's own activation has been told.
        if (e->type() == QEvent::WindowActivate && pending_)
            QMetaObject::invokeMethod(this, [this] { speakPending(); }, Qt::QueuedConnection);
        if (e->type() == QEvent::Hide) pending_ = false;
    }
    return false;
}

} // namespace vcl
