// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/helpwindow.h"

#include "help/helpformula.h"
#include "help/helppage.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPen>
#include <QProxyStyle>
#include <QScreen>
#include <QPushButton>
#include <QShortcut>
#include <QStyleOption>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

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

} // namespace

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
        if (history_.size() > kHistoryLimit)
            history_.remove(0, history_.size() - kHistoryLimit);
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
    FractionObject::spaceParagraphs(browser_->document());
    // The first layout ran before the fractions had their sizes and the lists
    // their marks; on a long page Qt's lazy layout then left the blocks below
    // the changed lists unlaid, taking no room and never drawn. Lay the page
    // out anew from the top.
    browser_->document()->markContentsDirty(0, browser_->document()->characterCount());
    FractionObject::alignTables(browser_->document());
    const QString title = document_.title();
    setWindowTitle(title.isEmpty() ? QString::fromUtf8(kWindowTitle) : title);
    back_->setEnabled(position_ > 0);
    forward_->setEnabled(position_ + 1 < history_.size());
    contents_->setEnabled(document_.isValid() && id != document_.contentsPage());
}

} // namespace zelmohelp
