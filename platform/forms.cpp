// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms.h"

#include "platform/windowmanager.h"

#include <QAccessibleActionInterface>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace vcl {

// ---- Accessibility
//
// Qt builds an accessible interface for an object when assistive technology,
// or one of Qt's own updates, first asks for it. The factory below gives the
// toolkit's own kinds theirs; everything else keeps Qt's.

namespace {

// The children of a form or a status bar as assistive technology sees them:
// the controls in the order they were created, bevel lines left out as mere
// decoration, and each stand-in text where the first of its pieces stood.
std::vector<QObject*> accessibleChildren(const QWidget* owner)
{
    const auto texts = owner->findChildren<TAccessibleText*>(Qt::FindDirectChildrenOnly);
    std::vector<QObject*> out;
    const auto placed = [&out](const QObject* o) { return std::find(out.begin(), out.end(), o) != out.end(); };
    for (QObject* o : owner->children()) {
        if (auto* t = qobject_cast<TAccessibleText*>(o)) {
            // A text without pieces stands where it was made.
            if (t->Pieces().empty()) out.push_back(t);
            continue;
        }
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow()) continue;
        const auto cover =
            std::find_if(texts.begin(), texts.end(), [w](const TAccessibleText* t) { return t->covers(w); });
        if (cover != texts.end()) {
            if (!placed(*cover)) out.push_back(*cover);
            continue;
        }
        if (qobject_cast<TBevel*>(w)) continue;
        out.push_back(w);
    }
    return out;
}

// A form or a status bar: its children as above.
class ContainerAccessible : public QAccessibleWidget {
public:
    ContainerAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    int childCount() const override { return static_cast<int>(accessibleChildren(widget()).size()); }

    QAccessibleInterface* child(int index) const override
    {
        const auto children = accessibleChildren(widget());
        if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(children[static_cast<size_t>(index)]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child) return -1;
        const auto children = accessibleChildren(widget());
        const auto it = std::find(children.begin(), children.end(), child->object());
        return it == children.end() ? -1 : static_cast<int>(it - children.begin());
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (QObject* o : accessibleChildren(widget())) {
            QAccessibleInterface* c = QAccessible::queryAccessibleInterface(o);
            if (c && !c->state().invisible && c->rect().contains(x, y)) return c;
        }
        return nullptr;
    }
};

// A window: a dialog or not as the form says, which it may say only after
// Qt has first asked about it.
class FormAccessible : public ContainerAccessible {
public:
    explicit FormAccessible(TForm* form) : ContainerAccessible(form, form->AccessibleRole) {}
    QAccessible::Role role() const override { return static_cast<const TForm*>(widget())->AccessibleRole; }
};

// A stand-in text: static text whose name is what a screen reader reads.
class TextAccessible : public QAccessibleObject {
public:
    explicit TextAccessible(TAccessibleText* t) : QAccessibleObject(t) {}

    TAccessibleText* standIn() const { return static_cast<TAccessibleText*>(object()); }

    QWindow* window() const override
    {
        const QWidget* w = standIn()->Owner()->window();
        return w ? w->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(standIn()->Owner()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) return toQ(standIn()->Text());
        if (t == QAccessible::Description) return toQ(standIn()->Description());
        return QString();
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !standIn()->Visible();
        s.disabled = !standIn()->Owner()->isEnabled();
        return s;
    }
    QRect rect() const override
    {
        const QRect r = standIn()->Bounds();
        if (r.isEmpty()) return QRect();
        return QRect(standIn()->Owner()->mapToGlobal(r.topLeft()), r.size());
    }
};

// A label or a picture. One with a click handler is a link that assistive
// technology can press, as the mouse does; the others read like Qt's labels.
class LabelAccessible : public QAccessibleWidget {
public:
    LabelAccessible(QLabel* w, const TNotifyEvent* onClick, QAccessible::Role plain)
        : QAccessibleWidget(w, plain), onClick_(onClick), plain_(plain)
    {
    }

    bool isLink() const { return onClick_ && *onClick_; }

    QAccessible::Role role() const override { return isLink() ? QAccessible::Link : plain_; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? static_cast<const QLabel*>(widget())->text() : name;
        }
        return QAccessibleWidget::text(t);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        auto rels = QAccessibleWidget::relations(match);
        // A label names the control it is the buddy of.
        QWidget* buddy = static_cast<const QLabel*>(widget())->buddy();
        if ((match & QAccessible::Labelled) && buddy)
            rels.append({QAccessible::queryAccessibleInterface(buddy), QAccessible::Labelled});
        return rels;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (isLink()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        if (name != pressAction() || !isLink()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // As the mouse: not while a modal window has the window disabled.
        if (widget()->isEnabled() && widget()->isVisible()) Application.Guard(*onClick_);
    }

private:
    const TNotifyEvent* onClick_;
    QAccessible::Role plain_;
};

// A text field: read as the field it holds, which is made only on first
// need. The field itself, not this control, takes the focus and reports it;
// like the editor inside a spin box it is no child of its own in the tree.
class EditAccessible : public QAccessibleWidget {
public:
    explicit EditAccessible(TEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    TEdit* edit() const { return static_cast<TEdit*>(widget()); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) return edit()->HandleAllocated() ? edit()->text() : QString();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.focusable = true;
        s.focused = edit()->HandleAllocated() && edit()->lineEdit()->hasFocus();
        return s;
    }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(TForm::staticMetaObject.className())) {
        return new FormAccessible(static_cast<TForm*>(object));
    }
    if (className == QLatin1String(TStatusBar::staticMetaObject.className()))
        return new ContainerAccessible(static_cast<QWidget*>(object), QAccessible::StatusBar);
    if (className == QLatin1String(TEdit::staticMetaObject.className()))
        return new EditAccessible(static_cast<TEdit*>(object));
    if (className == QLatin1String(TAccessibleText::staticMetaObject.className()))
        return new TextAccessible(static_cast<TAccessibleText*>(object));
    if (className == QLatin1String(TLabel::staticMetaObject.className())) {
        auto* label = static_cast<TLabel*>(object);
        return new LabelAccessible(label, &label->OnClick, QAccessible::StaticText);
    }
    if (className == QLatin1String(TImage::staticMetaObject.className())) {
        auto* image = static_cast<TImage*>(object);
        return new LabelAccessible(image, &image->OnClick, QAccessible::Graphic);
    }
    return nullptr;
}

} // namespace

TAccessibleText::TAccessibleText(QWidget* owner, std::vector<QWidget*> pieces, std::string description,
                                 TextFn text, RectFn rect)
    : QObject(owner), description_(std::move(description)), text_(std::move(text)), rect_(std::move(rect))
{
    for (QWidget* p : pieces) pieces_.emplace_back(p);
}

bool TAccessibleText::covers(const QWidget* w) const
{
    return std::any_of(pieces_.begin(), pieces_.end(), [w](const QPointer<QWidget>& p) { return p == w; });
}

bool TAccessibleText::Visible() const
{
    if (!Owner()->isVisible() || Text().empty()) return false;
    if (pieces_.empty()) return true;
    return std::any_of(pieces_.begin(), pieces_.end(), [](const QPointer<QWidget>& p) { return p && !p->isHidden(); });
}

QRect TAccessibleText::Bounds() const
{
    if (rect_) return rect_();
    QRect r;
    for (const QPointer<QWidget>& p : pieces_)
        if (p && !p->isHidden()) r |= p->geometry();
    return r;
}

void TAccessibleText::Changed()
{
    if (!Visible()) return;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

// ---- TForm

TForm::TForm() : QWidget(nullptr, Qt::Window)
{
    // Before any control exists: a label asks for its interface already
    // when its caption is first set.
    QAccessible::installFactory(accessibleFactory);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    setBorder(TBorderIcons::systemMenu);
}

TForm::~TForm()
{
    // Stand-in texts read the window's controls; they go before them.
    qDeleteAll(findChildren<TAccessibleText*>(Qt::FindDirectChildrenOnly));
}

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

int TForm::Left() const
{
    return isVisible() ? geometry().x() - frameMargins().left() : outer_.x();
}

int TForm::Top() const
{
    return isVisible() ? geometry().y() - frameMargins().top() : outer_.y();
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
    setGeometry(QRect(QPoint(outer_.x() + m.left(), outer_.y() + m.top()), size()));
}

void TForm::frameChanged()
{
    if (!isVisible()) return;
    const std::optional<QMargins> extents = wm::frameExtents(this, false);
    if (!extents) return;
    frameMargins_ = *extents;
    frameKnown_ = true;
    // Placed with another frame than the one the window manager drew (its
    // estimate before the window was mapped may differ): the outer corner
    // and the outer width are off by the difference.
    if (*extents != placedWith_) {
        placeClient();
        if (outerWidth_ > 0) setWidth(outerWidth_);
    }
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
    }
    QWidget::setVisible(visible);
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
    case QEvent::WindowActivate:
        // While a modal window is open the others take no input, yet a window
        // manager may give one of them the focus on a click: the focus goes
        // back to the modal window at once, and the window does not count as
        // activated.
        if (!isEnabled() && isVisible() && !Application.modalStack_.empty()) {
            TForm* modal = Application.modalStack_.back();
            if (modal != this && modal->isVisible()) {
                QMetaObject::invokeMethod(
                    modal, [modal] { modal->activateWindow(); }, Qt::QueuedConnection);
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
