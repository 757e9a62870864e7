// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/accessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>

#include <algorithm>

#include "platform/accessible_events.h"
#include "platform/accessible_field.h"
#include "platform/application.h"
#include "platform/forms.h"
#include "platform/vcl.h"

namespace vcl {

std::vector<TAnnouncer*>& announcers()
{
    static std::vector<TAnnouncer*> all;
    return all;
}

void send(QObject* object, QAccessible::Event type)
{
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}

// Gives an object a new identity for assistive technology. The bridge can
// only tell a screen reader that an object is showing, never that it is
// visible, and the screen reader keeps the states it once read: an object
// it first saw hidden would stay invisible to it for good. A new identity
// makes it read them afresh.
void renew(QObject* object)
{
    if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(i));
    // Qt's cache listens for the object's end once for every interface it
    // makes for it and never stops listening, so each renewal would leave
    // one more connection behind for as long as the object lives: a stand-in
    // text is renewed with every exercise. Nothing but the cache listens for
    // the end of our own texts, and the cache no longer holds one for it.
    if (qobject_cast<TAccessibleText*>(object)) QObject::disconnect(object, &QObject::destroyed, nullptr, nullptr);
}

// Qt builds an accessible interface for an object when assistive technology,
// or one of Qt's own updates, first asks for it. The factory below gives the
// toolkit's own kinds and the text fields theirs; everything else keeps Qt's.

namespace {

// The children of a form or a status bar as assistive technology sees them:
// the controls in the order they were created, bevel lines left out as mere
// decoration, each stand-in text where the first of its pieces stood, and
// each text field where its control stands.
std::vector<QObject*> accessibleChildren(const QWidget* owner)
{
    const auto texts = owner->findChildren<TAccessibleText*>(Qt::FindDirectChildrenOnly);
    std::vector<const QWidget*> fields;
    for (const TEdit* edit : owner->findChildren<TEdit*>(Qt::FindDirectChildrenOnly))
        if (edit->HandleAllocated()) fields.push_back(edit->lineEdit());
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
        if (std::find(fields.begin(), fields.end(), w) != fields.end()) continue;
        const auto cover =
            std::find_if(texts.begin(), texts.end(), [w](const TAccessibleText* t) { return t->covers(w); });
        if (cover != texts.end()) {
            if (!placed(*cover)) out.push_back(*cover);
            continue;
        }
        if (qobject_cast<TBevel*>(w)) continue;
        if (auto* edit = qobject_cast<TEdit*>(w); edit && edit->HandleAllocated()) {
            out.push_back(edit->lineEdit());
            continue;
        }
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

// A status bar: each panel is a text of its own, made with the bar's
// interface and told when its panel changes.
class StatusBarAccessible : public ContainerAccessible {
public:
    explicit StatusBarAccessible(TStatusBar* bar) : ContainerAccessible(bar, QAccessible::StatusBar)
    {
        if (!bar->findChildren<TAccessibleText*>(Qt::FindDirectChildrenOnly).isEmpty()) return;
        std::vector<TAccessibleText*> texts;
        for (int i = 0; i < bar->panelCount(); ++i) {
            // Read through the bar's type, which it no longer has while it is
            // being destroyed.
            texts.push_back(new TAccessibleText(
                bar, {}, {},
                [bar, i] {
                    const auto* b = qobject_cast<const TStatusBar*>(bar);
                    return b && i < b->panelCount() ? b->panelText(i) : std::string();
                },
                [bar, i] { return bar->panelRect(i); }));
        }
        QObject::connect(bar, &TStatusBar::panelChanged, bar, [texts](int index) {
            if (index >= 0 && index < static_cast<int>(texts.size())) texts[static_cast<size_t>(index)]->Changed();
        });
    }
};

// An object without children that lives in the window of the widget it
// belongs to.
class LeafAccessible : public QAccessibleObject {
public:
    using QAccessibleObject::QAccessibleObject;

    virtual QWidget* owner() const = 0;

    QWindow* window() const override
    {
        const QWidget* w = owner()->window();
        return w ? w->windowHandle() : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

// A stand-in text: static text whose name is what a screen reader reads.
class TextAccessible : public LeafAccessible {
public:
    explicit TextAccessible(TAccessibleText* t) : LeafAccessible(t) {}

    TAccessibleText* standIn() const { return static_cast<TAccessibleText*>(object()); }
    QWidget* owner() const override { return standIn()->Owner(); }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(standIn()->Owner()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) return toQ(standIn()->Text());
        if (t == QAccessible::Description) return toQ(standIn()->Description());
        return QString();
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    // Not read-only, as the toolkit's labels are not: that marks a text
    // field one cannot edit, and a braille display would show it after
    // every panel of a status bar.
    QAccessible::State state() const override
    {
        QAccessible::State s;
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

// The application: its windows, as Qt lists them, then the announcers, so
// that walking down from the application finds what a notification names
// as its parent.
class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + static_cast<int>(announcers().size());
    }
    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows) return QAccessibleApplication::child(index);
        const auto i = static_cast<std::size_t>(index - windows);
        return i < announcers().size() ? QAccessible::queryAccessibleInterface(announcers()[i]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child) return -1;
        const auto& all = announcers();
        const auto it = std::find(all.begin(), all.end(), child->object());
        if (it == all.end()) return QAccessibleApplication::indexOfChild(child);
        return QAccessibleApplication::childCount() + static_cast<int>(it - all.begin());
    }
};

// An announcer: a notification whose name is the last message, holding
// its braille line.
class AnnouncerAccessible : public LeafAccessible {
public:
    explicit AnnouncerAccessible(TAnnouncer* a) : LeafAccessible(a) {}

    TAnnouncer* announcer() const { return static_cast<TAnnouncer*>(object()); }
    QWidget* owner() const override { return announcer()->Owner(); }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(announcer()->BrailleLine()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == announcer()->BrailleLine() ? 0 : -1;
    }

    // A top-level notification of the application, as a desktop's are:
    // a screen reader then speaks the message alone, without first reading
    // out the window it comes from.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? toQ(announcer()->Text()) : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !announcer()->Visible();
        return s;
    }
    // No room on the screen: flat review, which goes by place, passes it by.
    QRect rect() const override { return QRect(); }
};

// The braille line of an announcement: static text without a name, its
// characters the line. A screen reader speaks a notification's name and
// shows in braille the texts it holds; one with a name would be spoken too.
class BrailleLineAccessible : public LeafAccessible, public QAccessibleTextInterface {
public:
    explicit BrailleLineAccessible(TBrailleLine* line) : LeafAccessible(line) {}

    TAnnouncer* announcer() const { return static_cast<TBrailleLine*>(object())->Announcer(); }
    QWidget* owner() const override { return announcer()->Owner(); }
    QString line() const { return toQ(announcer()->Braille()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return LeafAccessible::interface_cast(t);
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(announcer()); }
    QString text(QAccessible::Text) const override { return QString(); }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    // Shown once there is a line, and from then on: a screen reader reads
    // the states of a notification's texts only when it first meets them.
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = announcer()->Braille().empty();
        return s;
    }
    QRect rect() const override { return QRect(); }

    // The text, read only, without a caret or a selection.
    QString text(int startOffset, int endOffset) const override { return line().mid(startOffset, endOffset - startOffset); }
    int characterCount() const override { return static_cast<int>(line().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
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
        if (!(match & QAccessible::Labelled)) return rels;
        // A label names the control it is for: the text field once it is
        // made, else the control that stands for it.
        QWidget* target = static_cast<const QLabel*>(widget())->buddy();
        if (!target) {
            if (auto* label = qobject_cast<const TLabel*>(widget())) target = label->FocusControl();
        }
        if (auto* edit = qobject_cast<TEdit*>(target); edit && edit->HandleAllocated()) target = edit->lineEdit();
        if (target) rels.append({QAccessible::queryAccessibleInterface(target), QAccessible::Labelled});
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

// A text field whose field is not made yet, in a window not yet shown: it
// reads as the field will. Once made, the field itself stands in the tree
// with Qt's own interface for it.
class EditAccessible : public QAccessibleWidget {
public:
    explicit EditAccessible(TEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty()) return widget()->toolTip();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.focusable = true;
        return s;
    }
};

// Renews a window and everything in it each time it is shown: while hidden
// it is disabled and enabled with the modal windows, which a screen reader
// hears and answers by reading its states.
class ShowWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !e->spontaneous() && QAccessible::isActive()) {
            const QList<QObject*> objects = watched->findChildren<QObject*>();
            for (QObject* o : objects) renew(o);
            renew(watched);
        }
        return false;
    }
};

ShowWatcher* showWatcher()
{
    static ShowWatcher* watcher = new ShowWatcher;
    return watcher;
}

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    if (object == qApp && className == QLatin1String(QApplication::staticMetaObject.className()))
        return new ApplicationAccessible;
    if (className == QLatin1String(TForm::staticMetaObject.className())) {
        object->installEventFilter(showWatcher());
        return new FormAccessible(static_cast<TForm*>(object));
    }
    if (className == QLatin1String(TStatusBar::staticMetaObject.className()))
        return new StatusBarAccessible(static_cast<TStatusBar*>(object));
    if (className == QLatin1String(TEdit::staticMetaObject.className()))
        return new EditAccessible(static_cast<TEdit*>(object));
    if (className == QLatin1String(TAccessibleText::staticMetaObject.className()))
        return new TextAccessible(static_cast<TAccessibleText*>(object));
    if (className == QLatin1String(TAnnouncer::staticMetaObject.className()))
        return new AnnouncerAccessible(static_cast<TAnnouncer*>(object));
    if (className == QLatin1String(TBrailleLine::staticMetaObject.className()))
        return new BrailleLineAccessible(static_cast<TBrailleLine*>(object));
    if (className == QLatin1String(TLabel::staticMetaObject.className())) {
        auto* label = static_cast<TLabel*>(object);
        return new LabelAccessible(label, &label->OnClick, QAccessible::StaticText);
    }
    // Every text field, with the boxes of its characters where they are drawn.
    if (className == QLatin1String(QLineEdit::staticMetaObject.className()))
        return lineEditAccessible(static_cast<QLineEdit*>(object));
    if (className == QLatin1String(TImage::staticMetaObject.className())) {
        auto* image = static_cast<TImage*>(object);
        return new LabelAccessible(image, &image->OnClick, QAccessible::Graphic);
    }
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(accessibleFactory);
    // The bridge may have asked for the application before the factory was
    // there: the next question then gets ours.
    if (qApp) {
        QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
        if (app && !dynamic_cast<ApplicationAccessible*>(app))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
    }
}

} // namespace vcl
