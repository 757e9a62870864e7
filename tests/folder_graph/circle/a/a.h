// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// a includes b, b includes a: the circle the check must name.
#pragma once

#include "b/b.h"
#include "c/c.h"
