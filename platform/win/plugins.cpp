// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A static Qt links only the Windows platform; the offscreen one comes too,
// so that the tests (and a check without a desktop) run the same programs
// with -platform offscreen.
#include <QtPlugin>

Q_IMPORT_PLUGIN(QOffscreenIntegrationPlugin)
