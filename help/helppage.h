// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The browser that shows a page of the help file (help/helppage.cpp).
#pragma once

class QTextBrowser;
class QWidget;

namespace zelmohelp {

// A browser for the pages, which draws their list marks, copies fractions as
// text and gives screen readers that text (HelpWindow::screenReaderEvent).
QTextBrowser* makePageBrowser(QWidget* parent);

} // namespace zelmohelp
