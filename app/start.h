// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up between the application object's initialisation and its event
// loop: title, help file, the number tables and the five windows in their
// order. The program and its tests start the same way.
#pragma once

void zelmo_vorbereiten();
