// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window toolkit the program's forms are written against: labels that
// size themselves to their text, push buttons, edits and combo boxes with
// character limits, bevel lines, a status bar with fixed panels, a timer and
// a clickable picture. Thin layers over Qt Widgets; every event handler they
// call runs through Application's error guard.
#pragma once

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

// The time of day as text, which the windows show.
#include "platform/rtl_time.h"

#include <functional>
#include <string>
#include <vector>

namespace vcl {

// Key code of Enter, for both the main and the keypad key.
inline constexpr int VK_RETURN = 13;
inline constexpr int VK_ESCAPE = 27;
inline constexpr int VK_F1 = 112;

enum ShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;

using TNotifyEvent = std::function<void()>;
using TKeyEvent = std::function<void(int& key, TShiftState shift)>;

// The program's one user-interface font at a given character height in
// pixels; every window uses the same family.
QFont uiFont(int pixelHeight, bool bold = false, bool underline = false);

// Contrast of two colours as the accessibility guidelines count it, from
// 1 (equal) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);
// The colour itself where it reaches the ratio against the background, else
// the nearest lighter or darker shade of its hue that does.
QColor readableShade(const QColor& wanted, const QColor& background, double ratio);

// Sets the font of a window or a text field. A text field lays its text out
// with each font it gets, which loads that font; on a window that has not
// been shown yet the font is therefore kept aside until prepareFirstShow
// runs, so that the windows created at start-up but opened later load no
// fonts before the first window is on the screen.
void setControlFont(QWidget* w, const QFont& font);

std::string toStd(const QString& s);
QString toQ(const std::string& s);

// Help context numbers live on every window and control; 0 means none.
void setHelpContext(QWidget* w, int context);
int helpContext(const QWidget* w);

// Translates a Qt key to the code the handlers expect (13 for both Enter keys).
int keyCode(int qtKey);
TShiftState shiftState(Qt::KeyboardModifiers mods);

// Whether a key press, while it is being handled, repeats a held key: also
// where the window system did not flag it as a repeat.
bool repeatsHeldKey(const QKeyEvent* e);

// Common geometry accessors, in the parent's client coordinates.
template <typename Base>
class TControl : public Base {
public:
    using Base::Base;
    int Left() const { return this->x(); }
    int Top() const { return this->y(); }
    int Width() const { return this->width(); }
    int Height() const { return this->height(); }
    void setLeft(int v) { this->move(v, this->y()); }
    void setTop(int v) { this->move(this->x(), v); }
    void setWidth(int v) { this->resize(v, this->height()); }
    void setHeight(int v) { this->resize(this->width(), v); }
    void SetBounds(int l, int t, int w, int h) { this->setGeometry(l, t, w, h); }
    bool Visible() const { return !this->isHidden(); }
    void setVisible(bool v) { this->Base::setVisible(v); }
    void Show() { this->Base::setVisible(true); }
    void Hide() { this->Base::setVisible(false); }
    void setHint(const std::string& hint) { this->setToolTip(toQ(hint)); }
    std::string Hint() const { return toStd(this->toolTip()); }
    void setHelpContext(int c) { vcl::setHelpContext(this, c); }
    int HelpContext() const { return vcl::helpContext(this); }
    void SetFocus() { this->setFocus(Qt::OtherFocusReason); }
};

// A label whose width follows its text; an empty label keeps the width of
// one blank. Height and position stay as set.
class TLabel : public TControl<QLabel> {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent, int left, int top, int height, const QFont& font,
                    const std::string& caption = {});
    std::string Caption() const { return toStd(text()); }
    void setCaption(const std::string& caption);
    // The colour of the text. Where it does not stand out from the window
    // behind it as much as its size needs (3:1 for large text, 4.5:1 for
    // smaller), a lighter or darker shade of it is taken, and taken again
    // when the window's colours change.
    void setFontColor(const QColor& color);
    QColor fontColor() const;
    // Whether the width follows the text.
    bool AutoSize = true;
    TNotifyEvent OnClick;
    // The control this label names, to assistive technology as well.
    QWidget* FocusControl() const { return focusControl_; }
    void setFocusControl(QWidget* control) { focusControl_ = control; }
    int Width() const;

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void adjustWidth();
    void measure() const;
    // Measuring needs the font loaded; while the window is hidden the width
    // is measured only when asked for or when the label is shown, which
    // keeps font loading for the windows not yet opened off the program's
    // start.
    mutable bool widthStale_ = false;
    QPointer<QWidget> focusControl_;
    void applyFontColor();
    QColor wantedColor_;
    bool colouring_ = false;
};

class TButton : public TControl<QPushButton> {
    Q_OBJECT
public:
    TButton(QWidget* parent, int left, int top, int width, int height, const QFont& font,
            const std::string& caption);
    std::string Caption() const { return toStd(text()); }
    void setCaption(const std::string& caption) { setText(toQ(caption)); }
    TNotifyEvent OnClick;
    // Clicks the button as a press would, handlers included.
    void Click();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// A control whose native part is made only when it is needed: when its
// window is first shown, or when the program first asks it for something
// only that part knows. Text fields lay out their text as they are made,
// which loads the font database; the windows created at start-up but opened
// later thus load no fonts before the first window is on the screen.
class TWinControl {
public:
    virtual ~TWinControl() = default;
    // Makes the native part if it is not there yet.
    virtual void HandleNeeded() = 0;
    virtual bool HandleAllocated() const = 0;
};

// Readies a window as it is shown for the first time: gives it and its
// controls the fonts kept aside for them, then makes its controls' native
// parts. Later showings do nothing here.
void prepareFirstShow(QWidget* window);

// A one-line text field. The field itself is a QLineEdit made on first need
// beside this control, in its place: to assistive technology it is then one
// text field of the window like any other. This control keeps the place,
// size, font, visibility, hint, help context and name, hands them and the
// focus on to the field, and is left out of the accessible tree once the
// field is there.
class TEdit : public TControl<QWidget>, public TWinControl {
    Q_OBJECT
public:
    TEdit(QWidget* parent, int left, int top, int width, int height, const QFont& font);
    // The field goes with its control.
    ~TEdit() override;
    std::string Text() const { return toStd(text()); }
    void setTextStd(const std::string& s) { setText(toQ(s)); }
    // Empties the field and its undo history, as setting a text does.
    // QLineEdit::clear() is itself an edit to undo: the answer fields,
    // emptied for every exercise, would keep every answer ever typed, and
    // Ctrl+Z would bring the last one back.
    void Clear() { setText(QString()); }
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int n);
    TKeyEvent OnKeyUp;

    // The field, made if need be.
    QLineEdit* lineEdit() const;
    QString text() const { return lineEdit()->text(); }
    void setText(const QString& s) { lineEdit()->setText(s); }
    void selectAll() { lineEdit()->selectAll(); }

    void HandleNeeded() override;
    bool HandleAllocated() const override { return field_ != nullptr; }

signals:
    // The field's text has changed, typed or set.
    void textChanged();

protected:
    bool event(QEvent* e) override;

private:
    friend class EditField;
    void keyUp(QKeyEvent* e);
    void copyIdentity();
    QPointer<QLineEdit> field_;
    int maxLength_ = 32767;
};

// Editable combo box with a drop-down list. The character limit holds for
// typing and pasting; Enter never adds the typed text to the list. The
// text field inside is made on first need, as TEdit's is; until then the
// list is kept.
class TComboBox : public TControl<QComboBox>, public TWinControl {
    Q_OBJECT
public:
    TComboBox(QWidget* parent, int left, int top, int width, int height, const QFont& font);
    std::string Text() const;
    void setTextStd(const std::string& s);
    void setMaxLength(int n);
    int MaxLength() const { return maxLength_; }
    bool Sorted = false;
    void Add(const std::string& item);
    void ClearItems() { clear(); }
    int ItemCount() const { return count(); }
    std::string Item(int index) const { return toStd(itemText(index)); }
    int ItemIndex() const { return currentIndex(); }
    void setItemIndex(int index);

    void HandleNeeded() override;
    bool HandleAllocated() const override { return isEditable(); }

private:
    int maxLength_ = 32767;
};

// A bevel drawn as one raised line along its top or bottom edge.
class TBevel : public TControl<QWidget> {
    Q_OBJECT
public:
    enum Shape { bsTopLine, bsBottomLine };
    TBevel(QWidget* parent, int left, int top, int width, int height, Shape shape);
    Shape shape() const { return shape_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Shape shape_;
};

struct TStatusPanel {
    std::string Text;
    int Width = 50;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

// A status bar docked at its parent's bottom edge, spanning its width; the
// last panel runs to the right end.
class TStatusBar : public TControl<QWidget> {
    Q_OBJECT
public:
    TStatusBar(QWidget* parent, int height, const QFont& font);
    void addPanel(const std::string& text, int width, Qt::Alignment alignment);
    int panelCount() const { return static_cast<int>(panels_.size()); }
    // Panels are numbered from 0, as the toolkit numbers them.
    std::string panelText(int index) const { return panels_.at(static_cast<size_t>(index)).Text; }
    void setPanelText(int index, const std::string& text);
    const TStatusPanel& panel(int index) const { return panels_.at(static_cast<size_t>(index)); }
    // Where the panel lies, in the bar's coordinates.
    QRect panelRect(int index) const;

signals:
    // The text of a panel has changed.
    void panelChanged(int index);

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void dock();
    std::vector<TStatusPanel> panels_;
};

class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent, int interval = 1000, bool enabled = true);
    int Interval() const { return timer_.interval(); }
    bool Enabled() const { return timer_.isActive(); }
    void setEnabled(bool on);
    TNotifyEvent OnTimer;
    // Delivers one tick as the timer would.
    void Tick();

private:
    QTimer timer_;
};

// A picture stretched to the control's size.
class TImage : public TControl<QLabel> {
    Q_OBJECT
public:
    TImage(QWidget* parent, int left, int top, int width, int height);
    void setPicture(const QPixmap& pixmap);
    // The picture from a file, decoded only when it is first drawn or asked
    // for; a file name@2x.ext beside it serves screens scaled above 1.
    void setPictureFile(const QString& fileName);
    // The picture for the control's screen, or for a given scale.
    const QPixmap& picture() const;
    const QPixmap& picture(qreal devicePixelRatio) const;
    // Whether a picture has been decoded.
    bool pictureLoaded() const { return !picture_.isNull(); }
    TNotifyEvent OnClick;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QString pictureFile_;
    mutable QString loadedFile_;
    mutable QPixmap picture_;
};

} // namespace vcl
