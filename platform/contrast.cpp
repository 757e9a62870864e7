// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Contrast of colours as the accessibility guidelines count it.
#include "platform/vcl.h"

#include <algorithm>
#include <cmath>

namespace vcl {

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

} // namespace vcl
