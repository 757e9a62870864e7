// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Strings, help contexts and the simple controls: labels, buttons, bevels,
// the status bar and the timer. Fonts, contrast, keys, the text fields and
// the picture each have a file of their own.
#include "platform/vcl.h"

#include "platform/application.h"
#include "platform/keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vcl {

namespace {
const char* const kHelpContext = "zelmoHelpContext";
}

std::string toStd(const QString& s)
{
    return s.toStdString();
}

QString toQ(const std::string& s)
{
    return QString::fromStdString(s);
}

void setHelpContext(QWidget* w, int context)
{
    w->setProperty(kHelpContext, context);
}

int helpContext(const QWidget* w)
{
    return w->property(kHelpContext).toInt();
}

// ---- TLabel

TLabel::TLabel(QWidget* parent, int left, int top, int height, const QFont& font,
               const std::string& caption)
    : TControl<QLabel>(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setContentsMargins(0, 0, 0, 0);
    setMargin(0);
    setIndent(0);
    setFont(font);
    setGeometry(left, top, 1, height);
    setCaption(caption);
}

void TLabel::setCaption(const std::string& caption)
{
    setText(toQ(caption));
    adjustWidth();
}

void TLabel::adjustWidth()
{
    if (!AutoSize) return;
    widthStale_ = true;
    if (window()->isVisible()) measure();
}

void TLabel::measure() const
{
    if (!widthStale_) return;
    widthStale_ = false;
    if (!AutoSize) return;
    const QFontMetrics fm(font());
    const QString t = text().isEmpty() ? QStringLiteral(" ") : text();
    auto* self = const_cast<TLabel*>(this);
    self->resize(fm.horizontalAdvance(t), height());
}

int TLabel::Width() const
{
    measure();
    return width();
}

bool TLabel::event(QEvent* e)
{
    // A label of a window that is being shown gets its show event before
    // anything is drawn.
    if (e->type() == QEvent::Show) measure();
    return TControl<QLabel>::event(e);
}

void TLabel::setFontColor(const QColor& color)
{
    wantedColor_ = color;
    applyFontColor();
}

void TLabel::applyFontColor()
{
    if (!wantedColor_.isValid() || colouring_) return;
    // The label draws no background of its own: what lies behind it is the
    // first of its parents that fills its background.
    const QWidget* behind = parentWidget();
    while (behind && !behind->autoFillBackground() && !behind->isWindow()) behind = behind->parentWidget();
    const QColor background =
        behind ? behind->palette().color(behind->backgroundRole()) : palette().color(QPalette::Window);
    // Large text, from 24 pixels or from 19 in bold, needs 3:1; smaller 4.5:1.
    const QFont f = font();
    const qreal pixels = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96 / 72;
    const bool large = pixels >= 24 || (f.bold() && pixels >= 18.66);
    const QColor color = readableShade(wantedColor_, background, large ? 3.0 : 4.5);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Disabled, QPalette::WindowText, color);
    colouring_ = true;
    setPalette(p);
    colouring_ = false;
}

QColor TLabel::fontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TLabel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && OnClick) {
        Application.Guard(OnClick);
        return;
    }
    QLabel::mousePressEvent(e);
}

void TLabel::changeEvent(QEvent* e)
{
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        adjustWidth();
        applyFontColor();
    }
    // The window behind has new colours: a theme was switched.
    if (e->type() == QEvent::PaletteChange) applyFontColor();
}

// ---- TButton

TButton::TButton(QWidget* parent, int left, int top, int width, int height, const QFont& font,
                 const std::string& caption)
    : TControl<QPushButton>(parent)
{
    setFont(font);
    setGeometry(left, top, width, height);
    setText(toQ(caption));
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    watchHeldKeys();
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick) Application.Guard(OnClick);
    });
}

void TButton::Click()
{
    if (isEnabled() && isVisible()) click();
}

bool TButton::event(QEvent* e)
{
    // The access key presses the button at once, as a click does. Qt would
    // only click 100 ms later, and by then a window opened by another key
    // may have hidden and disabled this one: its click would still run and
    // open a second modal window from a window that takes no input.
    if (e->type() == QEvent::Shortcut) {
        // A held access key presses its button once: a repeat would press a
        // button with the same key in the window the first press opened.
        if (heldKeyRepeating()) return true;
        const auto* se = static_cast<QShortcutEvent*>(e);
        if (!se->isAmbiguous() && se->key() == QKeySequence::mnemonic(text())) {
            click();
            return true;
        }
    }
    return QPushButton::event(e);
}

void TButton::keyPressEvent(QKeyEvent* e)
{
    // A focused button is pressed by Enter as well as by the space bar.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !repeatsHeldKey(e)) {
        click();
        return;
    }
    QPushButton::keyPressEvent(e);
}

// ---- TBevel

TBevel::TBevel(QWidget* parent, int left, int top, int width, int height, Shape shape)
    : TControl<QWidget>(parent), shape_(shape)
{
    setGeometry(left, top, width, height);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::paintEvent(QPaintEvent*)
{
    // A raised line: highlight above, shadow below, in the classic button
    // colours so that a fraction bar reads clearly on the window's face.
    // Filled, not stroked: a pen centres on the line's coordinate and would
    // straddle two device rows at a scale of 2, half outside the control.
    QPainter p(this);
    const int w = width();
    const int y = shape_ == bsTopLine ? 0 : height() - 2;
    p.fillRect(QRect(0, y, w, 1), QColor(255, 255, 255));
    p.fillRect(QRect(0, y + 1, w, 1), QColor(128, 128, 128));
}

// ---- TStatusBar

TStatusBar::TStatusBar(QWidget* parent, int height, const QFont& font) : TControl<QWidget>(parent)
{
    setFont(font);
    resize(parent ? parent->width() : 100, height);
    if (parent) parent->installEventFilter(this);
    dock();
}

void TStatusBar::addPanel(const std::string& text, int width, Qt::Alignment alignment)
{
    panels_.push_back({text, width, alignment});
    update();
}

void TStatusBar::setPanelText(int index, const std::string& text)
{
    std::string& old = panels_.at(static_cast<size_t>(index)).Text;
    if (old == text) return;
    old = text;
    update();
    emit panelChanged(index);
}

QRect TStatusBar::panelRect(int index) const
{
    // A panel never cuts its text: it widens where the text needs it. The
    // last one runs to the right end.
    const QFontMetrics fm(font());
    int x = 0;
    for (size_t i = 0; i < panels_.size(); ++i) {
        const bool last = i + 1 == panels_.size();
        const int needed = fm.horizontalAdvance(toQ(panels_[i].Text)) + 8;
        const int fixed = std::max(panels_[i].Width, needed);
        const int w = last ? std::max(fixed, width() - x) : fixed;
        if (static_cast<int>(i) == index) return QRect(x, 0, w, height());
        x += w;
    }
    return QRect();
}

void TStatusBar::dock()
{
    if (QWidget* p = parentWidget()) setGeometry(0, p->height() - height(), p->width(), height());
}

bool TStatusBar::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == parentWidget() && e->type() == QEvent::Resize) dock();
    return false;
}

void TStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    for (int i = 0; i < panelCount(); ++i) {
        const QRect cell = panelRect(i);
        const QRect r(cell.x(), 2, cell.width() - 2, height() - 2);
        // A sunken frame of one-pixel lines, filled so that they stay on
        // whole device pixels at any integer scale (see TBevel).
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), pal.color(QPalette::Dark));
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), pal.color(QPalette::Dark));
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), pal.color(QPalette::Light));
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), pal.color(QPalette::Light));
        p.setPen(pal.color(QPalette::WindowText));
        p.drawText(r.adjusted(3, 0, -3, 0), int(panels_[static_cast<size_t>(i)].Alignment | Qt::AlignVCenter),
                   toQ(panels_[static_cast<size_t>(i)].Text));
    }
}

// ---- TTimer

TTimer::TTimer(QObject* parent, int interval, bool enabled) : QObject(parent)
{
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    if (enabled) timer_.start();
}

void TTimer::setEnabled(bool on)
{
    if (on)
        timer_.start();
    else
        timer_.stop();
}

void TTimer::Tick()
{
    if (OnTimer) Application.Guard(OnTimer);
}

} // namespace vcl
