// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A page of the help file in the viewer's window: drawn with its fractions
// and list marks, copied and read out with each fraction as "3/4".
#include "help/helppage.h"

#include "help/helpformula.h"
#include "help/helpwindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

#include <algorithm>
#include <memory>
#include <utility>

namespace zelmohelp {

namespace {

// A page's text as it is read out or copied: each stacked fraction in its
// textual form, "3/4", blanks as blanks. Remembers where each position of
// the document lies in that text.
struct ReadableText {
    QString text;
    QList<int> offsets{0}; // offsets[p]: where document position p starts

    ReadableText() = default;
    explicit ReadableText(const QTextDocument* document)
    {
        offsets.clear();
        QTextCursor end(const_cast<QTextDocument*>(document));
        end.movePosition(QTextCursor::End);
        for (int pos = 0; pos < end.position(); ++pos) {
            offsets.append(int(text.size()));
            const QChar c = document->characterAt(pos);
            if (c == QChar::ObjectReplacementCharacter) {
                QTextCursor at(const_cast<QTextDocument*>(document));
                at.setPosition(pos + 1);
                text += FractionObject::textOf(at.charFormat());
            } else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
                text += QLatin1Char('\n');
            } else if (c == QChar::Nbsp || c == QChar(0x202f)) {
                text += QLatin1Char(' ');
            } else if (c == QChar(0x2060)) {
                // the word joiner around a fraction is not read out
            } else {
                text += c;
            }
        }
        offsets.append(int(text.size()));
    }
    int offsetOf(int position) const { return offsets[std::clamp<int>(position, 0, int(offsets.size()) - 1)]; }
    int positionOf(int offset) const
    {
        return int(std::lower_bound(offsets.cbegin(), offsets.cend() - 1, offset) - offsets.cbegin());
    }
    // The piece of text that stands for the document positions [from, to).
    QString between(int from, int to) const
    {
        const int start = offsetOf(from);
        return text.mid(start, offsetOf(to) - start);
    }
};

class PageBrowser : public QTextBrowser {
public:
    explicit PageBrowser(QWidget* parent) : QTextBrowser(parent)
    {
        connect(document(), &QTextDocument::contentsChange, this, [this] { ++changes_; });
    }

    // The page's readable text, made once after each change of the page
    // and then kept: screen readers ask for it piece by piece.
    const ReadableText& readable() const
    {
        if (readableAt_ != changes_) {
            readable_ = ReadableText(document());
            readableAt_ = changes_;
        }
        return readable_;
    }

    // For a change that Qt reports before our own count has seen it (Qt's
    // text control hears of it first): the text before and after it.
    std::pair<ReadableText, ReadableText> takeChange()
    {
        ReadableText before = std::move(readable_);
        readable_ = ReadableText(document());
        readableAt_ = changes_ + 1;
        return {std::move(before), readable_};
    }

    // The pages have no pictures or style sheets of their own (the image
    // slots are fractions, drawn by FractionObject). A file that names one
    // anyway must not make the browser read whatever it names: a device
    // that never ends, a pipe that never opens. An empty answer, not none:
    // for none the document reads a local file itself.
    QVariant loadResource(int, const QUrl&) override { return QVariant(QByteArray()); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QTextBrowser::paintEvent(event);
        QPainter painter(viewport());
        painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
        ListMarks::draw(&painter, document(), palette().color(QPalette::Text));
    }
    QMimeData* createMimeDataFromSelection() const override
    {
        const QTextCursor selection = textCursor();
        auto* data = new QMimeData;
        data->setText(readable().between(selection.selectionStart(), selection.selectionEnd()));
        return data;
    }

private:
    quint64 changes_ = 0;
    mutable quint64 readableAt_ = quint64(-1);
    mutable ReadableText readable_;
};

// Screen readers get the page's text with the fractions spelled "3/4",
// where the browser's own interface would give an empty object character.
// Every offset they get or give is one in that text.
class PageAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PageAccessible(PageBrowser* browser) : QAccessibleWidget(browser, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? readable().text : QAccessibleWidget::text(kind);
    }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        const QTextCursor cursor = browser()->textCursor();
        if (index != 0 || !cursor.hasSelection())
            return;
        *start = readable().offsetOf(cursor.selectionStart());
        *end = readable().offsetOf(cursor.selectionEnd());
    }
    int selectionCount() const override { return browser()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override
    {
        QTextCursor cursor = browser()->textCursor();
        cursor.clearSelection();
        browser()->setTextCursor(cursor);
    }
    void setSelection(int, int start, int end) override
    {
        const ReadableText& r = readable();
        QTextCursor cursor = browser()->textCursor();
        cursor.setPosition(r.positionOf(start));
        cursor.setPosition(r.positionOf(end), QTextCursor::KeepAnchor);
        browser()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return readable().offsetOf(browser()->textCursor().position()); }
    void setCursorPosition(int offset) override
    {
        QTextCursor cursor = browser()->textCursor();
        cursor.setPosition(readable().positionOf(offset));
        browser()->setTextCursor(cursor);
    }
    QString text(int start, int end) const override { return readable().text.mid(start, end - start); }
    int characterCount() const override { return int(readable().text.size()); }
    QRect characterRect(int offset) const override
    {
        QTextCursor cursor(browser()->document());
        cursor.setPosition(readable().positionOf(offset));
        const QRect r = browser()->cursorRect(cursor);
        return {browser()->viewport()->mapToGlobal(r.topLeft()), r.size()};
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = browser()->viewport()->mapFromGlobal(point);
        return readable().offsetOf(browser()->cursorForPosition(local).position());
    }
    void scrollToSubstring(int start, int) override
    {
        setCursorPosition(start);
        browser()->ensureCursorVisible();
    }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

private:
    PageBrowser* browser() const { return static_cast<PageBrowser*>(widget()); }
    const ReadableText& readable() const { return browser()->readable(); }
};

// The events of pages pass through here on their way out (see
// HelpWindow::screenReaderEvent).
QAccessible::UpdateHandler laterHandler = nullptr;
void translatePageEvent(QAccessibleEvent* event);

void passOn(QAccessibleEvent* event)
{
    QAccessible::installUpdateHandler(laterHandler);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(translatePageEvent);
}

void translatePageEvent(QAccessibleEvent* event)
{
    const std::unique_ptr<QAccessibleEvent> translated = HelpWindow::screenReaderEvent(event);
    passOn(translated ? translated.get() : event);
}

QAccessibleInterface* pageAccessible(const QString&, QObject* object)
{
    if (auto* browser = dynamic_cast<PageBrowser*>(object))
        return new PageAccessible(browser);
    return nullptr;
}

} // namespace

QTextBrowser* makePageBrowser(QWidget* parent)
{
    // Before the first browser exists, so that no other interface is cached for it.
    static const bool installed = [] {
        QAccessible::installFactory(pageAccessible);
        laterHandler = QAccessible::installUpdateHandler(translatePageEvent);
        return true;
    }();
    Q_UNUSED(installed);
    return new PageBrowser(parent);
}

std::unique_ptr<QAccessibleEvent> HelpWindow::screenReaderEvent(QAccessibleEvent* event)
{
    auto* page = dynamic_cast<PageBrowser*>(event->object());
    if (!page)
        return nullptr;
    switch (event->type()) {
    case QAccessible::TextCaretMoved: {
        const auto* caret = static_cast<QAccessibleTextCursorEvent*>(event);
        return std::make_unique<QAccessibleTextCursorEvent>(page, page->readable().offsetOf(caret->cursorPosition()));
    }
    case QAccessible::TextSelectionChanged: {
        const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        const ReadableText& r = page->readable();
        auto changed = std::make_unique<QAccessibleTextSelectionEvent>(
            page, r.offsetOf(selection->selectionStart()), r.offsetOf(selection->selectionEnd()));
        changed->setCursorPosition(r.offsetOf(selection->cursorPosition()));
        return changed;
    }
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated: {
        int from = 0;
        qsizetype removed = 0;
        qsizetype added = 0;
        if (event->type() == QAccessible::TextInserted) {
            const auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
            from = e->changePosition();
            added = e->textInserted().size();
        } else if (event->type() == QAccessible::TextRemoved) {
            const auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
            from = e->changePosition();
            removed = e->textRemoved().size();
        } else {
            const auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
            from = e->changePosition();
            removed = e->textRemoved().size();
            added = e->textInserted().size();
        }
        const auto [before, after] = page->takeChange();
        // Nothing in front of the change moved, so it starts at the same
        // offset in both texts.
        const int at = after.offsetOf(from);
        const QString gone = before.between(from, from + int(removed));
        const QString come = after.between(from, from + int(added));
        if (gone.isEmpty())
            return std::make_unique<QAccessibleTextInsertEvent>(page, at, come);
        if (come.isEmpty())
            return std::make_unique<QAccessibleTextRemoveEvent>(page, at, gone);
        return std::make_unique<QAccessibleTextUpdateEvent>(page, at, gone, come);
    }
    default:
        return nullptr;
    }
}

} // namespace zelmohelp
