// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How the viewer draws the notation of helpnotation.h: fractions stacked,
// list marks on the text line. The help test reads the same tokens and
// recomputes every formula.
#pragma once

#include "help/helpnotation.h"

#include <QString>
#include <QTextObjectInterface>

#include <optional>

class QColor;
class QPainter;
class QTextDocument;

namespace zelmohelp {

// Draws a fraction as numerator over a bar over denominator, in the font and
// colour of the text around it, with the bar at the height of a minus sign;
// and the pictures of helppicture.h, in the measures of that font.
class FractionObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;

    // Makes the document's layout draw the fractions of formulaHtml.
    static void install(QTextDocument* document, FractionObject* handler);
    // A paragraph with stacked fractions gets a quarter of a line more room
    // above and below it, so that its numerators do not crowd the text
    // before it nor its denominators the text after; again after each new
    // content.
    static void spaceParagraphs(QTextDocument* document);
    // In a table that holds stacked fractions, every cell's first line
    // stands on one baseline and every row is equally tall, so that a
    // fraction's bar is level with the digits beside it and the rows do not
    // jump in height. Lays the document out; again after each new content
    // or width.
    static void alignTables(QTextDocument* document);
    // The textual form of the fraction a format stands for, "3/4", or the
    // text of its picture, "Bild: ..."; empty for others.
    static QString textOf(const QTextFormat& format);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;
};

// Qt draws a list's bullet or number at the top of an item's first line,
// which a stacked fraction makes taller: the mark would stand beside the
// numerator. The viewer takes the marks over and draws them on the text line.
class ListMarks {
public:
    // Keeps the lists' indents but has the document draw no marks; again
    // after each new content.
    static void takeOver(QTextDocument* document);
    // Draws the marks of the lists taken over; the painter is in the
    // document's coordinates.
    static void draw(QPainter* painter, const QTextDocument* document, const QColor& colour);
};

} // namespace zelmohelp
