// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The run-time helpers that need Qt, beside the Qt-free ones in rtl.h.
#pragma once

#include <QTime>

#include <string>

namespace rtl {
// Local time of day in the locale's long time format: hours, minutes, seconds.
std::string TimeToStr();
std::string TimeToStr(const QTime& time);
} // namespace rtl
