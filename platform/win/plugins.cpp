// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A static Qt links only the Windows platform; the tests and the test copy
// of the program get the offscreen one too, so that they run without a
// desktop. The shipped programs carry none of it.
#include <QtPlugin>

Q_IMPORT_PLUGIN(QOffscreenIntegrationPlugin)
