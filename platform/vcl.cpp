// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/vcl.h"

#include "platform/system.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStyleOptionFrame>

#include <cmath>

#include "platform/application.h"

namespace vcl {

namespace {
const char* const kHelpContext = "zelmoHelpContext";
}

namespace {
const char kKeptFont[] = "zelmo_kept_font";
const char kFontsApplied[] = "zelmo_fonts_applied";
} // namespace

void setControlFont(QWidget* w, const QFont& font)
{
    QWidget* window = w->window();
    if (window->isVisible() || window->property(kFontsApplied).toBool()) {
        w->setFont(font);
        return;
    }
    w->setProperty(kKeptFont, QVariant::fromValue(font));
}

void prepareFirstShow(QWidget* window)
{
    if (window->property(kFontsApplied).toBool()) return;
    window->setProperty(kFontsApplied, true);
    // The window first, so that its controls inherit from it; findChildren
    // lists parents before their children, so each control has its font
    // before its native part is made.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        const QVariant kept = w->property(kKeptFont);
        if (kept.isValid()) {
            w->setFont(kept.value<QFont>());
            w->setProperty(kKeptFont, QVariant());
        }
        if (auto* control = dynamic_cast<TWinControl*>(w)) control->HandleNeeded();
    }
}

QFont uiFont(int pixelHeight, bool bold, bool underline)
{
    // One clear sans-serif family for every window, with metrics close to
    // the classic dialog font the layouts were drawn for; the first one
    // installed is used. Naming them, rather than asking the font database
    // which exist, leaves loading the database to the first text drawn.
    static const QStringList families = [] {
        QStringList names;
        for (const std::string& name : sys::uiFontFamilies()) names << QString::fromStdString(name);
        return names;
    }();
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setUnderline(underline);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

namespace {
double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}
} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableShade(const QColor& wanted, const QColor& background, double ratio)
{
    if (contrastRatio(wanted, background) >= ratio) return wanted;
    // Step the lightness of the hue away from the background's, in both
    // directions, and take the smaller step that reaches the ratio.
    const QColor hsl = wanted.toHsl();
    const float hue = hsl.hslHueF(), saturation = hsl.hslSaturationF(), lightness = hsl.lightnessF();
    QColor best;
    float bestStep = 2;
    for (const float direction : {1.0f, -1.0f}) {
        for (int i = 1; i <= 200; ++i) {
            const float l = lightness + direction * float(i) / 200;
            if (l < 0 || l > 1) break;
            const QColor shade = QColor::fromHslF(hue, saturation, l).toRgb();
            if (contrastRatio(shade, background) >= ratio) {
                if (float(i) / 200 < bestStep) {
                    bestStep = float(i) / 200;
                    best = shade;
                }
                break;
            }
        }
    }
    return best.isValid() ? best : wanted;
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

int keyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_F1:
        return VK_F1;
    default:
        return qtKey;
    }
}

TShiftState shiftState(Qt::KeyboardModifiers mods)
{
    TShiftState s = 0;
    if (mods & Qt::ShiftModifier) s |= ssShift;
    if (mods & Qt::AltModifier) s |= ssAlt;
    if (mods & Qt::ControlModifier) s |= ssCtrl;
    return s;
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

namespace {
// Keys held down, as the keyboard reports them to the program's windows.
//
// X repeats a held key as a release and a press with one time stamp. Qt flags
// the two as a repeat only when the press is already queued behind the
// release as it handles that; on a busy machine it often is not, and the pair
// arrives as a key let go and pressed again. A release followed by a press of
// the same key at the same time is one repeat, whatever the flag says.
//
// A key that went down in one window presses nothing in another until it has
// come up: a held access key opens a window at once, and its repeats reach
// that window, where a button may have the same access key. The press, its
// shortcut and its key events are held back there.
class HeldKeys : public QObject {
public:
    // The press being handled repeats a held key.
    bool repeating = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
        // A window hands its key events on to its focused control, where
        // they are seen.
        if (!watched->isWidgetType()) return false;
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        auto* ke = static_cast<QKeyEvent*>(e);
        Key& key = keys_[id(ke)];
        const ulong time = ke->timestamp();
        if (type == QEvent::KeyRelease) {
            if (!ke->isAutoRepeat()) {
                key.down = false;
                key.releasedAt = time;
                repeating = false;
            }
            return false;
        }
        // The same press again, offered to the next receiver in its window.
        const bool seen = key.down && time == key.pressedAt && window == key.reached;
        if (!seen) {
            // Only the window system's own events are paired: keys made up
            // by a program come one after another within the same
            // millisecond, and have no scan code.
            const bool paired = !key.down && ke->nativeScanCode() != 0 && time == key.releasedAt;
            if (paired) {
                key.repeat = true;
            } else if (ke->isAutoRepeat()) {
                // Held since before any of our windows saw it go down.
                if (!key.down) key.window = nullptr;
                key.repeat = true;
            } else {
                key.window = window;
                key.repeat = false;
            }
            key.down = true;
            key.pressedAt = time;
            key.reached = window;
        }
        repeating = key.repeat;
        if (key.window == window) return false;
        // No shortcut for it, and no key event either.
        if (type == QEvent::ShortcutOverride) e->accept();
        return true;
    }

private:
    struct Key {
        QPointer<const QWidget> window; // where it went down; none where that was not seen
        QPointer<const QWidget> reached; // where its last press went
        ulong pressedAt = 0;
        ulong releasedAt = 0;
        bool down = false;
        bool repeat = false;
    };

    static quint64 id(const QKeyEvent* e)
    {
        // The key on the keyboard where the window system names it, which
        // stays one key whatever the modifiers make of it.
        if (e->nativeScanCode() != 0) return e->nativeScanCode();
        return (quint64(1) << 32) | quint32(e->key());
    }

    QHash<quint64, Key> keys_;
};

HeldKeys* heldKeys()
{
    // One per application object, which owns it.
    static QPointer<HeldKeys> watch;
    if (!watch && QCoreApplication::instance()) {
        watch = new HeldKeys;
        watch->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
    return watch;
}
} // namespace

bool repeatsHeldKey(const QKeyEvent* e)
{
    if (e->isAutoRepeat()) return true;
    const HeldKeys* watch = heldKeys();
    return watch && watch->repeating;
}

TButton::TButton(QWidget* parent, int left, int top, int width, int height, const QFont& font,
                 const std::string& caption)
    : TControl<QPushButton>(parent)
{
    setFont(font);
    setGeometry(left, top, width, height);
    setText(toQ(caption));
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    heldKeys();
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
        if (const HeldKeys* watch = heldKeys(); watch && watch->repeating) return true;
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

// ---- TImage

TImage::TImage(QWidget* parent, int left, int top, int width, int height) : TControl<QLabel>(parent)
{
    setGeometry(left, top, width, height);
}

void TImage::setPicture(const QPixmap& pixmap)
{
    picture_ = pixmap;
    pictureFile_.clear();
    update();
}

void TImage::setPictureFile(const QString& fileName)
{
    pictureFile_ = fileName;
    picture_ = QPixmap();
    update();
}

const QPixmap& TImage::picture() const
{
    return picture(devicePixelRatioF());
}

const QPixmap& TImage::picture(qreal devicePixelRatio) const
{
    // A picture file is decoded when it is first drawn or asked for, so
    // that a window never shown never decodes it. Above a scale of 1 the
    // file's double-resolution sibling, name@2x.ext, is taken where there
    // is one: stretched up, the plain one would come out blurred.
    if (pictureFile_.isEmpty()) return picture_;
    QString wanted = pictureFile_;
    if (devicePixelRatio > 1.0) {
        const int dot = pictureFile_.lastIndexOf(QLatin1Char('.'));
        const QString twice = dot < 0 ? pictureFile_ + QStringLiteral("@2x")
                                      : pictureFile_.left(dot) + QStringLiteral("@2x") + pictureFile_.mid(dot);
        if (QFile::exists(twice)) wanted = twice;
    }
    if (picture_.isNull() || loadedFile_ != wanted) {
        picture_ = QPixmap(wanted);
        picture_.setDevicePixelRatio(wanted == pictureFile_ ? 1.0 : 2.0);
        loadedFile_ = wanted;
    }
    return picture_;
}

void TImage::paintEvent(QPaintEvent*)
{
    // Drawn by hand: the picture keeps its colours while the window takes no
    // input, where a disabled label would grey it.
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The scale of what is painted on, which is the screen's, or that of a
    // picture the window is rendered into.
    const QPaintDevice* target = p.paintEngine() ? p.paintEngine()->paintDevice() : this;
    const QPixmap& pm = picture(target->devicePixelRatioF());
    if (!pm.isNull()) p.drawPixmap(rect(), pm);
}

void TImage::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && OnClick) {
        Application.Guard(OnClick);
        return;
    }
    QLabel::mousePressEvent(e);
}

} // namespace vcl

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace rtl {

std::string TimeToStr(const QTime& time)
{
    // The locale's long format, without the time zone that Qt adds to it.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    if (!format.contains(QLatin1Char('s'))) format = QStringLiteral("HH:mm:ss");
    return QLocale::system().toString(time, format.trimmed()).toStdString();
}

std::string TimeToStr()
{
    return TimeToStr(QTime::currentTime());
}

} // namespace rtl
