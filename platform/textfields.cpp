// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The text fields: TEdit and TComboBox, whose native parts are made on
// first need.
#include "platform/vcl.h"

#include "platform/application.h"

#include <QKeyEvent>
#include <QPointer>
#include <QSet>

namespace vcl {

namespace {
// The field's hint and accessible name are the control's.
void copyIdentity(const QWidget* from, QWidget* to)
{
    to->setToolTip(from->toolTip());
    to->setAccessibleName(from->accessibleName());
    to->setAccessibleDescription(from->accessibleDescription().isEmpty() ? from->toolTip()
                                                                          : from->accessibleDescription());
}
} // namespace

// ---- TEdit

class EditField : public QLineEdit {
public:
    EditField(TEdit* owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {}

protected:
    // A release counts here only when this field also had the key's press.
    // Enter on a focused button presses it at once, and the new exercise
    // puts the focus here before the key comes up.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (!repeatsHeldKey(e)) pressed_.insert(e->key());
        QLineEdit::keyPressEvent(e);
    }

    void keyReleaseEvent(QKeyEvent* e) override
    {
        QLineEdit::keyReleaseEvent(e);
        if (e->isAutoRepeat() || !pressed_.remove(e->key())) return;
        if (owner_) owner_->keyUp(e);
    }

    void focusOutEvent(QFocusEvent* e) override
    {
        // Keys still down when the focus leaves come up elsewhere.
        pressed_.clear();
        QLineEdit::focusOutEvent(e);
    }

private:
    QPointer<TEdit> owner_;
    QSet<int> pressed_;
};

TEdit::TEdit(QWidget* parent, int left, int top, int width, int height, const QFont& font)
    : TControl<QWidget>(parent)
{
    setControlFont(this, font);
    setGeometry(left, top, width, height);
    // Holds the field's place in the window's focus order.
    setFocusPolicy(Qt::StrongFocus);
}

TEdit::~TEdit()
{
    // The field is the window's child, not ours: a window that is destroyed
    // has taken it already, a control destroyed alone takes it here.
    delete field_.data();
}

void TEdit::HandleNeeded()
{
    if (field_) return;
    auto* field = new EditField(this, parentWidget());
    field->setGeometry(geometry());
    field->setFont(font());
    field->setTextMargins(0, 0, 0, 0);
    field->setMaxLength(maxLength_);
    field_ = field;
    QObject::connect(field, &QLineEdit::textChanged, this, [this] { emit textChanged(); });
    copyIdentity();
    // A label that names this control is the field's buddy, which tells
    // assistive technology what it labels.
    if (parentWidget()) {
        for (auto* label : parentWidget()->findChildren<TLabel*>(Qt::FindDirectChildrenOnly))
            if (label->FocusControl() == this) label->setBuddy(field);
    }
    // The field takes this control's place in the focus order, and the
    // focus if this control was to have it.
    const bool hadFocus = window()->focusWidget() == this;
    QWidget::setTabOrder(this, field);
    setFocusProxy(field);
    field->setVisible(!isHidden());
    if (hadFocus) field->setFocus(Qt::OtherFocusReason);
}

void TEdit::copyIdentity()
{
    vcl::copyIdentity(this, field_);
    vcl::setHelpContext(field_, helpContext(this));
}

QLineEdit* TEdit::lineEdit() const
{
    const_cast<TEdit*>(this)->HandleNeeded();
    return field_;
}

void TEdit::setMaxLength(int n)
{
    // QLineEdit cuts typed and pasted text alike at this limit.
    maxLength_ = n;
    if (field_) field_->setMaxLength(n);
}

bool TEdit::event(QEvent* e)
{
    const bool done = TControl<QWidget>::event(e);
    if (!field_) return done;
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        field_->setGeometry(geometry());
        break;
    case QEvent::ShowToParent:
        field_->show();
        break;
    case QEvent::HideToParent:
        field_->hide();
        break;
    case QEvent::FontChange:
        field_->setFont(font());
        break;
    case QEvent::EnabledChange:
        // Its own setting only; the window's reaches the field directly.
        field_->setEnabled(isEnabledTo(parentWidget()));
        break;
    case QEvent::ToolTipChange:
    case QEvent::DynamicPropertyChange:
        copyIdentity();
        break;
    default:
        break;
    }
    return done;
}

void TEdit::keyUp(QKeyEvent* e)
{
    // A held key repeats its press, but is released once.
    if (e->isAutoRepeat() || !OnKeyUp) return;
    int key = keyCode(e->key());
    const TShiftState shift = shiftState(e->modifiers());
    Application.Guard([&] { OnKeyUp(key, shift); });
}

// ---- TComboBox

TComboBox::TComboBox(QWidget* parent, int left, int top, int width, int height, const QFont& font)
    : TControl<QComboBox>(parent)
{
    setInsertPolicy(QComboBox::NoInsert);
    setControlFont(this, font);
    setGeometry(left, top, width, height);
    setMaxVisibleItems(8);
}

void TComboBox::HandleNeeded()
{
    if (isEditable()) return;
    setEditable(true);
    setCompleter(nullptr);
    lineEdit()->setMaxLength(maxLength_);
    // The field inside takes the keys; it says the same.
    copyIdentity(this, lineEdit());
}

std::string TComboBox::Text() const
{
    const_cast<TComboBox*>(this)->HandleNeeded();
    return toStd(currentText());
}

void TComboBox::setTextStd(const std::string& s)
{
    HandleNeeded();
    setEditText(toQ(s));
}

void TComboBox::setMaxLength(int n)
{
    maxLength_ = n;
    if (isEditable()) lineEdit()->setMaxLength(n);
}

void TComboBox::Add(const std::string& item)
{
    const QString q = toQ(item);
    if (!Sorted) {
        addItem(q);
        return;
    }
    int pos = 0;
    while (pos < count() && itemText(pos).compare(q, Qt::CaseInsensitive) <= 0) ++pos;
    insertItem(pos, q);
}

void TComboBox::setItemIndex(int index)
{
    HandleNeeded();
    setCurrentIndex(index);
    if (index >= 0 && index < count()) setEditText(itemText(index));
}

} // namespace vcl
