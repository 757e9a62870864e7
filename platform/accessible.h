// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What assistive technology gets from the windows: the accessible interfaces
// of the toolkit's controls, texts that stand in for several controls, and
// announcements a screen reader speaks without the focus moving. This layer
// sits above the forms and the controls; they know nothing of it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace vcl {

// Makes the interfaces below known to Qt. Called once before the first
// window is created: a label asks for its interface already when its caption
// is first set.
void installAccessibility();

// What assistive technology reads in place of several controls that together
// show one thing, such as a row of stacked fractions joined by signs: the
// pieces drop out of the owner's accessible tree and this one text stands
// where the first of them stood. Also the panels of a status bar, which are
// no controls of their own. A child of its owner; the accessible interfaces
// behind it are built only when assistive technology asks for them.
class TAccessibleText : public QObject {
    Q_OBJECT
public:
    using TextFn = std::function<std::string()>;
    using RectFn = std::function<QRect()>;
    // rect gives the place in the owner's coordinates; without it, the
    // place is that of the shown pieces.
    TAccessibleText(QWidget* owner, std::vector<QWidget*> pieces, std::string description, TextFn text,
                    RectFn rect = {});
    QWidget* Owner() const { return static_cast<QWidget*>(parent()); }
    const std::vector<QPointer<QWidget>>& Pieces() const { return pieces_; }
    bool covers(const QWidget* w) const;
    // Empty while the owner is being destroyed: the text reads its controls.
    std::string Text() const;
    const std::string& Description() const { return description_; }
    // Shown while the owner is, something of it is on the screen and there
    // is something to read.
    bool Visible() const;
    QRect Bounds() const;
    // Tells assistive technology that the text has changed, and whether it
    // has appeared or gone, so that flat review and Where Am I find it.
    void Changed();

private:
    bool ownerAlive() const;
    std::vector<QPointer<QWidget>> pieces_;
    std::string description_;
    TextFn text_;
    RectFn rect_;
    const QMetaObject* ownerType_;
    bool shown_ = false;
};

class TEdit;

// A text field's name where a screen reader reviews the window line by line
// as it is drawn: a field gives there only what is typed, and "-13" would
// stand without saying what it is. This text stands just left of the field
// while the field holds something to read; an empty field reads as its
// name already.
TAccessibleText* nameInReview(TEdit* edit, std::string name);

class TAnnouncer;

// What a braille display shows of an announcement: a text inside the
// notification. Screen readers build a notification's braille from the
// texts it holds, not from its name, and speak only its name: this text has
// no name of its own, only its characters.
class TBrailleLine : public QObject {
    Q_OBJECT
public:
    explicit TBrailleLine(TAnnouncer* announcer);
    TAnnouncer* Announcer() const;
};

// Speaks a message at once, wherever the focus is: to assistive technology a
// notification that appears with the message as its name. It takes no room
// on the screen, so flat review passes it by.
class TAnnouncer : public QObject {
    Q_OBJECT
public:
    explicit TAnnouncer(QWidget* owner);
    ~TAnnouncer() override;
    QWidget* Owner() const { return static_cast<QWidget*>(parent()); }
    // The last message; it stays readable until the next one.
    const std::string& Text() const { return text_; }
    // Its braille line; empty when it has none.
    const std::string& Braille() const { return braille_; }
    TBrailleLine* BrailleLine() const { return brailleLine_; }
    bool Visible() const;
    // Nothing while the owner's window is hidden; while it opens, as soon
    // as it is active. The braille line must not be a part of the spoken
    // text: a screen reader takes such a text for a repetition of the name
    // and leaves it out.
    void Announce(const std::string& text, const std::string& braille = {});

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void speak();
    void speakPending();
    std::string text_;
    std::string braille_;
    TBrailleLine* brailleLine_;
    bool pending_ = false;
};

} // namespace vcl
