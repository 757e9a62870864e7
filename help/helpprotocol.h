// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The help protocol as the viewer uses it. The requests, their answers and
// the transport are the platform's (platform/helprequest.h,
// platform/helptransport.h), where the program's own help requests
// (rtl::WinHelpA) are made; the viewer builds on the same definitions.
#pragma once

#include "platform/helprequest.h"
#include "platform/helptransport.h"
