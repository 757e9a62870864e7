// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/helpwindow.h"

#include "help/helpformula.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPen>
#include <QProxyStyle>
#include <QScreen>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace zelmohelp {

namespace {
const char* const kWindowTitle = "Zelmo – Hilfe";

// A link reached with the Tab key gets a solid frame on a light background
// instead of the thin dotted one, so that it can be seen at a glance.
class LinkFocusStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override
    {
        if (hint == SH_TextControl_FocusIndicatorTextCharFormat) {
            if (auto* variant = qstyleoption_cast<QStyleHintReturnVariant*>(answer)) {
                QTextCharFormat format;
                format.setBackground(QColor(0xff, 0xe0, 0x66));
                format.setForeground(QColor(0x10, 0x10, 0x10));
                format.setProperty(QTextFormat::OutlinePen, QPen(QColor(0x1d, 0x4f, 0x91), 2));
                variant->variant = QVariant::fromValue(QTextFormat(format));
            }
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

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
} // namespace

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

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent),
      browser_(makePageBrowser(this)),
      note_(new QLabel(this)),
      back_(new QPushButton(QStringLiteral("◀ &Zurück"), this)),
      forward_(new QPushButton(QStringLiteral("&Vorwärts ▶"), this)),
      contents_(new QPushButton(QStringLiteral("&Inhalt"), this))
{
    setWindowTitle(QString::fromUtf8(kWindowTitle));
    resize(680, 620);

    auto* close = new QPushButton(QStringLiteral("&Schließen"), this);
    back_->setToolTip(QStringLiteral("Zur vorigen Seite"));
    forward_->setToolTip(QStringLiteral("Zur nächsten Seite"));
    contents_->setToolTip(QStringLiteral("Zum Inhaltsverzeichnis"));
    close->setToolTip(QStringLiteral("Hilfe schließen (Esc)"));
    for (QPushButton* b : {back_, forward_, contents_, close})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back_);
    buttons->addWidget(forward_);
    buttons->addWidget(contents_);
    buttons->addStretch();
    buttons->addWidget(close);

    note_->setWordWrap(true);
    note_->setMargin(8);
    note_->setStyleSheet(QStringLiteral(
        "QLabel { background: #fff3c4; color: #5a4300; border: 1px solid #e0c060; }"));
    note_->hide();

    // The page has the help file's colours, its background too: the file
    // fixes the colours of its text, made for a white page, and a page that
    // took a dark theme's background would be unreadable.
    QPalette page = browser_->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        page.setColor(group, QPalette::Base, QColor(0xff, 0xff, 0xff));
        page.setColor(group, QPalette::Text, QColor(0x1b, 0x1b, 0x1b));
        page.setColor(group, QPalette::Link, QColor(0x1d, 0x4f, 0x91));
        page.setColor(group, QPalette::LinkVisited, QColor(0x1d, 0x4f, 0x91));
    }
    browser_->setPalette(page);

    // Pupils read this: a size above the usual desktop default.
    QFont font = browser_->font();
    if (font.pointSizeF() > 0 && font.pointSizeF() < 11)
        font.setPointSizeF(11);
    browser_->setFont(font);
    auto* focusStyle = new LinkFocusStyle;
    focusStyle->setParent(this);
    browser_->setStyle(focusStyle);
    browser_->viewport()->setStyle(focusStyle);
    FractionObject::install(browser_->document(), new FractionObject(this));
    // Links are pages of the file; the browser must not try to load them.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(note_);
    layout->addWidget(browser_, 1);

    connect(back_, &QPushButton::clicked, this, &HelpWindow::back);
    connect(forward_, &QPushButton::clicked, this, &HelpWindow::forward);
    connect(contents_, &QPushButton::clicked, this, &HelpWindow::contents);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    new QShortcut(QKeySequence::Back, this, this, &HelpWindow::back);
    new QShortcut(QKeySequence::Forward, this, this, &HelpWindow::forward);
    // Esc closes the help, as it closes other small windows.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);

    render();
}

void HelpWindow::present(const HelpDocument& document, const HelpOutcome& outcome)
{
    if (outcome.page.isEmpty())
        return;
    // Another file makes the old history meaningless.
    if (document.pages() != document_.pages() || document.title() != document_.title()) {
        history_.clear();
        position_ = -1;
    }
    document_ = document;
    showPage(outcome.page, outcome.note);

    if (isMinimized())
        showNormal();
    else {
        if (!isVisible())
            fitToScreen();
        show();
    }
    raise();
    activateWindow();
}

void HelpWindow::showPage(const QString& id, const QString& note)
{
    if (!document_.hasPage(id))
        return;
    // A new page drops the pages ahead of the current one, as browsers do.
    if (position_ < 0 || history_.value(position_) != id) {
        history_.resize(position_ + 1);
        history_.append(id);
        position_ = history_.size() - 1;
    }
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    render();
}

void HelpWindow::fitToScreen()
{
    // Never larger than the screen's free area, frame included: on a small
    // or strongly scaled screen the buttons would otherwise lie off it. Until
    // the window manager has framed the window, a usual frame stands in.
    const QScreen* s = screen();
    if (!s)
        return;
    const QRect free = s->availableGeometry();
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull())
        frame = QMargins(8, 36, 8, 8);
    const QSize room(free.width() - frame.left() - frame.right(), free.height() - frame.top() - frame.bottom());
    resize(size().boundedTo(room).expandedTo(minimumSizeHint()).boundedTo(room));
    // Where the window would reach past the free area, it goes back into it.
    QRect outer(pos(), size() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
    if (!free.contains(outer)) {
        outer.moveRight(std::min(outer.right(), free.right()));
        outer.moveBottom(std::min(outer.bottom(), free.bottom()));
        outer.moveLeft(std::max(outer.left(), free.left()));
        outer.moveTop(std::max(outer.top(), free.top()));
        move(outer.topLeft());
    }
}

QString HelpWindow::currentPage() const
{
    return history_.value(position_);
}

QString HelpWindow::note() const
{
    return note_->isVisibleTo(this) ? note_->text() : QString();
}

void HelpWindow::back()
{
    if (position_ <= 0)
        return;
    --position_;
    note_->hide();
    render();
}

void HelpWindow::forward()
{
    if (position_ + 1 >= history_.size())
        return;
    ++position_;
    note_->hide();
    render();
}

void HelpWindow::contents()
{
    if (document_.isValid())
        showPage(document_.contentsPage());
}

void HelpWindow::followLink(const QUrl& url)
{
    // Only links to pages of the file ("#id") are followed.
    if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment())
        showPage(url.fragment());
}

void HelpWindow::render()
{
    const QString id = currentPage();
    browser_->setHtml(document_.pageHtml(id));
    // Set again after each page, in case the browser made itself a new layout.
    FractionObject::install(browser_->document(), findChild<FractionObject*>());
    ListMarks::takeOver(browser_->document());
    const QString title = document_.title();
    setWindowTitle(title.isEmpty() ? QString::fromUtf8(kWindowTitle) : title);
    back_->setEnabled(position_ > 0);
    forward_->setEnabled(position_ + 1 < history_.size());
    contents_->setEnabled(document_.isValid() && id != document_.contentsPage());
}

} // namespace zelmohelp
