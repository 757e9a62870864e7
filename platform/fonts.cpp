// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The windows' one font, and fonts kept aside until a window is first shown.
#include "platform/vcl.h"

#include "platform/system.h"

namespace vcl {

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

} // namespace vcl
