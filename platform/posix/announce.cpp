// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Linux: Qt's AT-SPI bridge carries the notification's updates, from which
// screen readers speak it; the system has no other road for it.
#include "platform/accessible_events.h"

namespace vcl {

void announceToSystem(QWidget*, const std::string&) {}

} // namespace vcl
