// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// X: every release reaches the program, in whichever of its windows; a
// repeat comes as a release and a press, which the watch over held keys
// pairs itself (platform/keys.cpp). Nothing to mend.
#include "platform/keys.h"

namespace vcl {

void mendLostKeyReleases() {}

} // namespace vcl
