// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The viewer's one window: a page of the help file with back, forward and
// contents buttons.
#pragma once

#include "help/helpcontroller.h"
#include "help/helpdocument.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QAccessibleEvent;
class QLabel;
class QPushButton;
class QTextBrowser;
class QUrl;

namespace zelmohelp {

class HelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Carries out the visible part of an outcome: shows its page and note
    // from the given document, then raises and activates the window.
    void present(const HelpDocument& document, const HelpOutcome& outcome);

    // Shows a page of the current document and records it in the history.
    void showPage(const QString& id, const QString& note = {});

    // The pages the history keeps at most; the oldest go first. A viewer
    // serves its programs for as long as they run, and each request adds one.
    static constexpr qsizetype kHistoryLimit = 100;

    QString currentPage() const;
    QString note() const;
    QTextBrowser* browser() const { return browser_; }

    // What a screen reader gets for an event that Qt's text control reports
    // on a page: Qt counts positions in the document, where a fraction is
    // one object character, but the reader gets the text with "3/4" in its
    // place, so carets, selections and changed text are put in that text.
    // Nothing for the events of anything else, which pass as they are.
    static std::unique_ptr<QAccessibleEvent> screenReaderEvent(QAccessibleEvent* event);

public slots:
    void back();
    void forward();
    void contents();

private:
    void render();
    void fitToScreen();
    void followLink(const QUrl& url);

    HelpDocument document_;
    QStringList history_;
    qsizetype position_ = -1;

    QTextBrowser* browser_;
    QLabel* note_;
    QPushButton* back_;
    QPushButton* forward_;
    QPushButton* contents_;
};

} // namespace zelmohelp
