// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The form every window of the program derives from: a top-level window with
// a fixed client size and screen position, a fixed border with the chosen
// title-bar buttons, show/hide, modal display ended only by ModalResult, and
// the create, show, activate and close events.
#pragma once

#include <QAccessible>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/vcl.h"

namespace vcl {

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

enum class TBorderIcons {
    none,       // caption bar only
    systemMenu, // system menu with its close box
};

enum class TCloseAction {
    // What the window manager's close command does to a window that is
    // neither the main window nor modal.
    hide,
    ignore,
};

class TForm : public QWidget {
    Q_OBJECT
public:
    TForm();
    ~TForm() override;

    // Outer top-left corner on the screen, frame and caption bar included.
    // A window that is not shown keeps the place it is to be shown at.
    int Left() const;
    int Top() const;
    void setLeft(int v);
    void setTop(int v);
    // A form is placed by its outer corner; the window system learns the
    // place of the client area each time the window is shown.
    void move(int left, int top);
    void move(const QPoint& p) { move(p.x(), p.y()); }
    // Client area.
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void setClientSize(int w, int h);
    // Outer size, frame and caption bar included (where the window system has
    // told us its frame; before that the client size).
    int Width() const;
    int Height() const;
    void setWidth(int outerWidth);

    std::string Caption() const;
    void setCaption(const std::string& caption);
    // The window's font, inherited by controls without one of their own; see
    // setControlFont.
    void setFont(const QFont& font) { setControlFont(this, font); }
    void setVisible(bool visible) override;

    // A stay-on-top window stays above the program's other windows: through
    // the window manager's stay-on-top state where it has one, else by
    // raising itself, without taking the focus, whenever another window of
    // the program is shown or activated.
    void setBorder(TBorderIcons icons, bool stayOnTop = false);
    bool StayOnTop() const { return stayOnTop_; }

    void setHelpContext(int c) { vcl::setHelpContext(this, c); }
    int HelpContext() const { return vcl::helpContext(this); }
    // A window's own help file; empty means the application's.
    std::string HelpFile;

    bool Visible() const { return isVisible(); }
    void Show();
    void Hide();
    // Shows the window modally: every other window of the program is disabled
    // until ModalResult is set to a non-zero value. Returns that value.
    int ShowModal();
    // How one window opens another: it hides itself, shows the other one
    // modally and shows itself again when that one has closed.
    void OpenModal(TForm* other);
    int ModalResult() const { return modalResult_; }
    void setModalResult(int result);
    bool isModal() const { return modalLoop_ != nullptr; }

    // Runs FormCreate; called once by the application after construction.
    void DoCreate();

    TCloseAction CloseAction = TCloseAction::ignore;

    // What the window is to assistive technology: the modal windows are
    // dialogs, whose texts a screen reader reads out when they open.
    QAccessible::Role AccessibleRole = QAccessible::Window;

    // Event handlers; a window overrides those it has.
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormActivate() {}
    // The outer size changed while the window was shown: the window manager
    // drew its frame only after the window was placed, or changed it.
    virtual void FormResize() {}
    virtual void FormClose() {}

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void helpKey();
    void selectFocusedText();
    int modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    int frameExtraWidth() const;
    QMargins frameMargins() const;
    void placeClient();
    friend class TApplication;
    // The window manager has set or changed the window's frame.
    void frameChanged();
    mutable QMargins frameMargins_;
    // Where the window manager told us the frame; until then Qt's own idea.
    bool frameKnown_ = false;
    // The frame the last placement reckoned with.
    QMargins placedWith_;
    QPoint outer_;
    // Until the window system reports the window where it was last asked to
    // go, it may still report earlier places (its answers to earlier
    // requests): meanwhile the form is where it was asked to be. A report of
    // any other place than the one it left (the new one, or where the pupil
    // dragged it) ends that at once; a window manager that never reports it,
    // after a second.
    bool placing() const;
    QPoint requestedFrom_;
    QElapsedTimer requestedAt_;
    int outerWidth_ = 0;
    bool stayOnTop_ = false;
};

} // namespace vcl
