// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Shared by the tests of what pupils can read under their desktop's theme:
// the palettes of a light, two dark and two high-contrast themes, and the
// contrast of text as it was drawn, measured from the pixels.
#pragma once

#include <QApplication>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace contrast {

struct Theme {
    const char* name;
    // Window, text on it, page (base), text on the page, link.
    QColor window, windowText, base, text, link;
};

// Light: the style's own. Adwaita's dark colours as the GTK platform theme
// hands them on, a dark colour scheme of the Qt settings tool, and white on
// black and black on white.
inline const std::vector<Theme>& themes()
{
    static const std::vector<Theme> all = {
        {"light", {}, {}, {}, {}, {}},
        {"Adwaita dark", QColor(0x35, 0x35, 0x35), QColor(0xee, 0xee, 0xec), QColor(0x2d, 0x2d, 0x2d),
         QColor(0xee, 0xee, 0xec), QColor(0x35, 0x84, 0xe4)},
        {"darker scheme", QColor(0x22, 0x20, 0x20), QColor(0xff, 0xff, 0xff), QColor(0x3d, 0x3d, 0x3d),
         QColor(0xff, 0xff, 0xff), QColor(0x09, 0x86, 0xd3)},
        {"high contrast dark", QColor(0, 0, 0), QColor(0xff, 0xff, 0xff), QColor(0, 0, 0), QColor(0xff, 0xff, 0xff),
         QColor(0xff, 0xff, 0)},
        {"high contrast light", QColor(0xff, 0xff, 0xff), QColor(0, 0, 0), QColor(0xff, 0xff, 0xff), QColor(0, 0, 0),
         QColor(0, 0, 0xee)},
    };
    return all;
}

inline QPalette paletteOf(const Theme& t)
{
    QPalette p = QApplication::style()->standardPalette();
    if (!t.window.isValid()) return p;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, t.window);
        p.setColor(group, QPalette::Button, t.window);
        p.setColor(group, QPalette::WindowText, t.windowText);
        p.setColor(group, QPalette::ButtonText, t.windowText);
        p.setColor(group, QPalette::Base, t.base);
        p.setColor(group, QPalette::Text, t.text);
        p.setColor(group, QPalette::Link, t.link);
        p.setColor(group, QPalette::LinkVisited, t.link);
    }
    return p;
}

// The guidelines' contrast ratio, from 1 to 21.
inline double ratio(QRgb a, QRgb b)
{
    const auto lum = [](QRgb c) {
        const auto ch = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(qRed(c)) + 0.7152 * ch(qGreen(c)) + 0.0722 * ch(qBlue(c));
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Measured {
    QRgb background = 0;
    QRgb text = 0;
    double ratio = 0;
    int textPixels = 0;
};

// Within the area (in the picture's pixels): the background is its most
// frequent colour, the text the next most frequent; glyph stems of the sizes
// measured here cover whole pixels, and their colour is the text's own, not a
// blend of it with the background at a glyph's edge.
inline Measured measure(const QImage& image, const QRect& area)
{
    Measured m;
    QHash<QRgb, int> counts;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000];
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            m.background = it.key();
        }
    int next = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.key() == m.background) continue;
        m.textPixels += it.value();
        if (it.value() > next) {
            next = it.value();
            m.text = it.key();
        }
    }
    m.ratio = next ? ratio(m.text, m.background) : 1.0;
    return m;
}

inline QString describe(const Measured& m)
{
    return QStringLiteral("text %1 on %2: %3:1")
        .arg(QColor(m.text).name(), QColor(m.background).name())
        .arg(m.ratio, 0, 'f', 2);
}

} // namespace contrast
