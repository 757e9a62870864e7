#include "platform/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

#include <algorithm>
#include <vector>

namespace vcl {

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
    // The window system reports a frame only while the window is shown and
    // after it has decorated it; in between the last known frame stands in.
    if (isVisible()) {
        const QRect outer = frameGeometry();
        const QRect inner = geometry();
        const QMargins m(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
        if (!m.isNull()) frameMargins_ = m;
    }
    return frameMargins_;
}

int TForm::Left() const
{
    return geometry().x() - frameMargins().left();
}

int TForm::Top() const
{
    return geometry().y() - frameMargins().top();
}

void TForm::setLeft(int v)
{
    move(v, Top());
}

void TForm::setTop(int v)
{
    move(Left(), v);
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
    if (stayOnTop) flags |= Qt::WindowStaysOnTopHint;
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible) show();
}

void TForm::Show()
{
    setVisible(true);
    raise();
    activateWindow();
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
    Show();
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
    if (e->type() == QEvent::WindowActivate) Application.formActivated(this);
    return QWidget::event(e);
}

void TForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous()) Application.Guard([this] { FormShow(); });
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
        if (!e->isAutoRepeat()) Application.Guard([this] { helpKey(); });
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
