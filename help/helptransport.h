// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The viewer's side of the help transport: the lock around asking and
// listening, who is at the other end of a connection, and whether a program
// that asked is still running. Declared with the program's side in
// platform/helptransport.h, which each system's room under platform/ defines.
#pragma once

#include "platform/helptransport.h"
