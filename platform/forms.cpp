// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms.h"

#include "platform/windowmanager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace vcl {

// ---- TForm

TForm::TForm() : QWidget(nullptr, Qt::Window)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    setBorder(TBorderIcons::systemMenu);
}

TForm::~TForm() = default;

QMargins TForm::frameMargins() const
{
    if (frameKnown_) return frameMargins_;
    // Without the window manager's word, what Qt knows of the frame; while
    // it knows none, the last known frame stands in.
    if (const QWindow* w = windowHandle()) {
        const QMargins m = w->frameMargins();
        if (!m.isNull()) frameMargins_ = m;
    }
    return frameMargins_;
}

bool TForm::placing() const
{
    return requestedAt_.isValid() && requestedAt_.elapsed() < 1000;
}

int TForm::Left() const
{
    return isVisible() && !placing() ? geometry().x() - frameMargins().left() : outer_.x();
}

int TForm::Top() const
{
    return isVisible() && !placing() ? geometry().y() - frameMargins().top() : outer_.y();
}

void TForm::setLeft(int v)
{
    move(v, Top());
}

void TForm::setTop(int v)
{
    move(Left(), v);
}

void TForm::move(int left, int top)
{
    outer_ = QPoint(left, top);
    // A window not yet made gets its place when it is first shown; Qt would
    // otherwise hand the window manager an outer position that each window
    // manager reads its own way.
    if (testAttribute(Qt::WA_WState_Created)) placeClient();
}

void TForm::placeClient()
{
    // Qt asks for the client area's place (static gravity): the window
    // manager puts the frame around it, and the outer corner lands where the
    // form wants it as long as the frame is known.
    const QMargins m = frameMargins();
    placedWith_ = m;
    const QPoint client(outer_.x() + m.left(), outer_.y() + m.top());
    const QPoint from = geometry().topLeft();
    const bool moves = isVisible() && from != client;
    setGeometry(QRect(client, size()));
    // Qt takes the new place at once; the window system's report of it comes
    // later, possibly after reports of earlier places.
    if (moves) {
        requestedFrom_ = from;
        requestedAt_.start();
    }
}

void TForm::frameChanged()
{
    if (!isVisible()) return;
    const std::optional<QMargins> extents = wm::frameExtents(this, false);
    if (!extents) return;
    // The first word from the window manager counts as a change: until then
    // the outer size was only a guess.
    const bool resized = !frameKnown_ || *extents != frameMargins_;
    frameMargins_ = *extents;
    frameKnown_ = true;
    // Placed with another frame than the one the window manager drew (its
    // estimate before the window was mapped may differ): the outer corner
    // and the outer width are off by the difference.
    if (*extents != placedWith_) {
        placeClient();
        if (outerWidth_ > 0) setWidth(outerWidth_);
    }
    if (resized) Application.Guard([this] { FormResize(); });
}

void TForm::setClientSize(int w, int h)
{
    setFixedSize(w, h);
}

int TForm::frameExtraWidth() const
{
    const QMargins m = frameMargins();
    return m.left() + m.right();
}

int TForm::Width() const
{
    return width() + frameExtraWidth();
}

int TForm::Height() const
{
    const QMargins m = frameMargins();
    return height() + m.top() + m.bottom();
}

void TForm::setWidth(int outerWidth)
{
    outerWidth_ = outerWidth;
    setFixedWidth(std::max(1, outerWidth - frameExtraWidth()));
}

std::string TForm::Caption() const
{
    return toStd(windowTitle());
}

void TForm::setCaption(const std::string& caption)
{
    setWindowTitle(toQ(caption));
}

void TForm::setBorder(TBorderIcons icons, bool stayOnTop)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons == TBorderIcons::systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Qt turns the hint into the window manager's stay-on-top state.
    if (stayOnTop) flags |= Qt::WindowStaysOnTopHint;
    stayOnTop_ = stayOnTop;
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible) show();
}

void TForm::setVisible(bool visible)
{
    bool hadKeys = false;
    if (visible && !isVisible()) {
        prepareFirstShow(this);
        // The frame is known before the window is mapped and before its show
        // handler sizes it: the window manager is asked for its estimate
        // where it takes such requests.
        if (!testAttribute(Qt::WA_WState_Created)) create();
        if (!frameKnown_) {
            if (const std::optional<QMargins> extents = wm::frameExtents(this, true)) {
                frameMargins_ = *extents;
                frameKnown_ = true;
            }
        }
        placeClient();
    } else if (!visible && isVisible()) {
        // Where the pupil left it is where it comes back.
        outer_ = QPoint(Left(), Top());
        hadKeys = isActiveWindow();
    }
    QWidget::setVisible(visible);
    if (hadKeys) Application.keysLeft(this);
}

void TForm::Show()
{
    setVisible(true);
    raise();
    wm::activate(this);
}

void TForm::Hide()
{
    setVisible(false);
}

int TForm::ShowModal()
{
    // Every other window of the program takes no input meanwhile; only those
    // disabled here are enabled again afterwards, so nested modal windows
    // restore exactly what they found.
    std::vector<TForm*> disabled;
    for (TForm* f : Application.Forms()) {
        if (f != this && f->isEnabled()) {
            f->setEnabled(false);
            disabled.push_back(f);
        }
    }
    setEnabled(true);
    modalResult_ = mrNone;
    QEventLoop loop;
    modalLoop_ = &loop;
    Application.modalStack_.push_back(this);
    Show();
    // Hiding the window does not end the modal display; only ModalResult does.
    while (modalResult_ == mrNone) {
        if (Application.Terminated()) {
            modalResult_ = mrCancel;
            break;
        }
        loop.exec();
    }
    modalLoop_ = nullptr;
    Application.modalStack_.pop_back();
    const int result = modalResult_;
    Hide();
    for (TForm* f : disabled) f->setEnabled(true);
    return result;
}

void TForm::OpenModal(TForm* other)
{
    Hide();
    other->ShowModal();
    // At the end of the program no window comes back.
    if (!Application.Terminated()) Show();
}

void TForm::setModalResult(int result)
{
    modalResult_ = result;
    if (result != mrNone && modalLoop_) modalLoop_->quit();
}

void TForm::DoCreate()
{
    Application.Guard([this] { FormCreate(); });
}

bool TForm::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::Move:
        if (requestedAt_.isValid() && geometry().topLeft() != requestedFrom_) requestedAt_.invalidate();
        break;
    case QEvent::WindowActivate:
        // While a modal window is open the others take no input, yet a window
        // manager may give one of them the focus on a click: the focus goes
        // back to the modal window at once, and the window does not count as
        // activated.
        if (!isEnabled() && isVisible() && !Application.modalStack_.empty()) {
            TForm* modal = Application.modalStack_.back();
            if (modal != this && modal->isVisible()) {
                QMetaObject::invokeMethod(
                    modal, [modal] { wm::reclaimFocus(modal); }, Qt::QueuedConnection);
                return QWidget::event(e);
            }
        }
        Application.formActivated(this);
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void TForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (e->spontaneous()) return;
    Application.Guard([this] { FormShow(); });
    selectFocusedText();
}

void TForm::selectFocusedText()
{
    // A window that opens puts the text of the field that has the focus
    // selected, as entering the field with Tab does: typed keys replace it.
    // A field of one character, or one that still shows the last number,
    // would otherwise refuse or extend what the keyboard gives it.
    QWidget* w = focusWidget();
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) w = combo->lineEdit();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
}

void TForm::closeEvent(QCloseEvent* e)
{
    // A window that takes no input, because a modal one is open, is not
    // closed either.
    if (!isEnabled()) {
        e->ignore();
        return;
    }
    if (Application.MainForm() == this) {
        e->accept();
        Application.Guard([this] { FormClose(); });
        Application.Terminate();
        return;
    }
    if (isModal()) {
        // The window system's close command ends a modal display as Cancel.
        e->ignore();
        Application.Guard([this] { FormClose(); });
        setModalResult(mrCancel);
        return;
    }
    if (CloseAction == TCloseAction::hide) {
        Application.Guard([this] { FormClose(); });
        e->accept();
        return;
    }
    e->ignore();
}

void TForm::keyPressEvent(QKeyEvent* e)
{
    // F1 reaches the window when the focused control does not use it.
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        if (!repeatsHeldKey(e)) Application.Guard([this] { helpKey(); });
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TForm::helpKey()
{
    // From the focused control up the chain of parents to the first
    // non-zero help context.
    QWidget* w = focusWidget();
    if (!w) w = this;
    for (; w; w = w->parentWidget()) {
        const int context = helpContext(w);
        if (context != 0) {
            Application.HelpContext(context);
            return;
        }
        if (w == this) break;
    }
}

} // namespace vcl
