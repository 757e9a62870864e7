// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What assistive technology gets from a one-line text field: its text, caret
// and selection as Qt gives them, and the box of each character where it is
// drawn, in the screen's own pixels, so that a magnifier can follow typing.
#pragma once

#include <QPoint>
#include <QRect>

class QAccessibleInterface;
class QLineEdit;
class QWidget;

namespace vcl {

QAccessibleInterface* lineEditAccessible(QLineEdit* field);

// A rectangle in a widget's coordinates, and back, in the pixels of the
// screen it is on. Qt's own interfaces report its device-independent
// coordinates, which differ from the screen's pixels on a scaled screen.
QRect toScreenPixels(const QWidget* w, const QRect& local);
QPoint fromScreenPixels(const QWidget* w, const QPoint& screen);

} // namespace vcl
