// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/accessible_field.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <QScreen>
#include <QTextLayout>
#include <QValidator>
#include <QWindow>

#include <cmath>

namespace vcl {

namespace {

// The scale from the widget's coordinates to the screen's pixels, and the
// point the scaling keeps in place: Qt scales each screen about its own
// top-left corner.
qreal scaleOf(const QWidget* w, QPointF* origin)
{
    const QWidget* window = w->window();
    const QScreen* screen = window->screen();
    *origin = screen ? QPointF(screen->geometry().topLeft()) : QPointF();
    const QWindow* handle = window->windowHandle();
    return handle ? handle->devicePixelRatio() : (screen ? screen->devicePixelRatio() : 1.0);
}

QRect screenPixels(const QWidget* w, const QRectF& local)
{
    QPointF origin;
    const qreal f = scaleOf(w, &origin);
    const QPointF global = QPointF(w->mapToGlobal(QPoint(0, 0))) + local.topLeft();
    const QPointF topLeft = origin + (global - origin) * f;
    const QPointF bottomRight = topLeft + QPointF(local.width(), local.height()) * f;
    const QPoint tl(qRound(topLeft.x()), qRound(topLeft.y()));
    const QPoint br(qRound(bottomRight.x()), qRound(bottomRight.y()));
    return QRect(tl, QSize(std::max(br.x() - tl.x(), 1), std::max(br.y() - tl.y(), 1)));
}

// Where the caret is drawn, in the field's coordinates: the field reports a
// box around it that reaches 5 pixels to its left and is a pixel taller,
// which it uses to repaint the caret.
QRectF drawnCaret(const QLineEdit* field)
{
    const QRect around = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return QRectF(around.x() + 5, around.y(), std::max(around.width() - 9, 1), around.height() - 1);
}

// A one-line text field as Qt's own interface gives it, but for where its
// characters lie: Qt's leaves out the field's frame and margins, gives no box
// for the caret at the end of the text, and counts in its own units rather
// than the screen's pixels.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* field) : QAccessibleWidget(field, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QLineEdit* field() const { return static_cast<QLineEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        QString s;
        if (t == QAccessible::Value) s = shown();
        if (s.isEmpty()) s = QAccessibleWidget::text(t);
        if (s.isEmpty() && t == QAccessible::Description) s = field()->placeholderText();
        return s;
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        setFieldText(text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.readOnly = field()->isReadOnly();
        s.passwordEdit = field()->echoMode() != QLineEdit::Normal;
        s.selectableText = true;
        return s;
    }

    // ---- text

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index != 0) return;
        *start = field()->selectionStart();
        *end = *start + int(field()->selectedText().size());
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0) field()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0) field()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        if (field()->echoMode() != QLineEdit::Normal) return QString();
        return field()->text().mid(start, end - start);
    }
    int characterCount() const override { return int(field()->text().size()); }

    // The box of the character at offset, in the screen's pixels: from the
    // caret's place before it to the caret's place after it, as high as the
    // caret. At the end of the text, where the next character will come,
    // the caret itself.
    QRect characterRect(int offset) const override
    {
        const QLineEdit* f = field();
        const QString shownText = f->displayText();
        if (offset < 0 || offset > shownText.size() || !f->isVisible()) return QRect();
        QTextLayout layout(shownText, f->font());
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid()) return QRect();
        const QRectF caret = drawnCaret(f);
        // The field puts its caret on a whole pixel.
        const qreal origin = caret.x() - std::round(line.cursorToX(f->cursorPosition()));
        const qreal left = origin + line.cursorToX(offset);
        qreal width = caret.width();
        if (offset < shownText.size()) width = line.cursorToX(offset + 1) - line.cursorToX(offset);
        return screenPixels(f, QRectF(left, caret.y(), width, caret.height()).normalized());
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = fromScreenPixels(field(), point);
        if (!field()->rect().contains(local)) return -1;
        return field()->cursorPositionAt(local);
    }
    void scrollToSubstring(int start, int) override { field()->setCursorPosition(start); }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return QString();
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        if (field()->echoMode() != QLineEdit::Normal) {
            *start = *end = -1;
            return QString();
        }
        return QAccessibleTextInterface::textBeforeOffset(offset, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        if (field()->echoMode() != QLineEdit::Normal) {
            *start = *end = -1;
            return QString();
        }
        return QAccessibleTextInterface::textAfterOffset(offset, type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        if (field()->echoMode() != QLineEdit::Normal) {
            *start = *end = -1;
            return QString();
        }
        return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
    }

    // ---- editable text

    void deleteText(int start, int end) override { setFieldText(field()->text().remove(start, end - start)); }
    void insertText(int offset, const QString& text) override { setFieldText(field()->text().insert(offset, text)); }
    void replaceText(int start, int end, const QString& text) override
    {
        setFieldText(field()->text().replace(start, end - start, text));
    }

private:
    QString shown() const
    {
        switch (field()->echoMode()) {
        case QLineEdit::Normal:
            return field()->text();
        case QLineEdit::NoEcho:
            return QString();
        default:
            return QString(field()->text().size(), QLatin1Char('*'));
        }
    }

    void setFieldText(const QString& text)
    {
        if (field()->isReadOnly()) return;
        QString checked = text;
        int pos = 0;
        if (field()->validator() && field()->validator()->validate(checked, pos) != QValidator::Acceptable) return;
        field()->setText(checked);
    }
};

} // namespace

QAccessibleInterface* lineEditAccessible(QLineEdit* field)
{
    return new LineEditAccessible(field);
}

QRect toScreenPixels(const QWidget* w, const QRect& local)
{
    return screenPixels(w, QRectF(local));
}

QPoint fromScreenPixels(const QWidget* w, const QPoint& screen)
{
    QPointF origin;
    const qreal f = scaleOf(w, &origin);
    const QPointF global = origin + (QPointF(screen) - origin) / f;
    return w->mapFromGlobal(global).toPoint();
}

} // namespace vcl
