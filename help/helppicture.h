// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Pictures in the help file (FORMAT.md, "Pictures"): fraction bars and
// circles cut into parts, and number lines, written as a short description,
// <span class="bild" data-bild="balken 3/4" ...>. From the description come
// the picture's shapes, which the viewer paints and which the file carries as
// SVG for browsers, and its text for screen readers. Text and geometry only,
// so that the parser's fuzzer needs nothing of Qt but its core.
#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <optional>

namespace zelmohelp {

// The longest description read; longer ones are no picture.
inline constexpr qsizetype kMaxPictureLength = 200;
// The image name of a picture in a drawn page starts with this.
inline constexpr char kPictureScheme[] = "bild:";
// The colour of coloured parts, and of points and jumps on a number line;
// everything else is drawn in the colour of the text.
inline constexpr char kPictureFill[] = "#8fbbe8";
inline constexpr char kPictureMark[] = "#c00000";

// A number as written in a description: "3/4", "2 1/3", "−7/3", "−2".
struct PictureValue {
    qint64 numerator = 0; // of the whole value, whole part included: 2 1/3 is 7/3
    qint64 denominator = 1;
    bool negative = false;
    QString written; // in the help's notation, minus as "−"
};

// How many bars (circles) a value takes: as many as its whole parts need, at
// least one.
inline qint64 barsOf(const PictureValue& value)
{
    return std::max<qint64>(1, (value.numerator + value.denominator - 1) / value.denominator);
}

struct Picture {
    enum Kind { Bars, Circles, NumberLine };
    Kind kind = Bars;

    // Bars and circles: one row per amount, each shown as bars (circles) cut
    // into `denominator` parts with `numerator` parts coloured, as many bars
    // as that needs. equal[k]: row k is written "= ..." after row k-1.
    QList<PictureValue> rows;
    QList<bool> equal;

    // Number line: from `from` to `to`, each unit cut into `steps`; points
    // marked on it, and a jump from one value to another.
    int from = 0;
    int to = 0;
    int steps = 1;
    QList<PictureValue> points;
    std::optional<std::pair<PictureValue, PictureValue>> jump;
};

// Reads a description; nothing when it does not follow the markup, is longer
// than kMaxPictureLength or asks for more than a picture shows (see the
// limits in helppicture.cpp).
std::optional<Picture> parsePicture(const QString& description);

// The tick of a number line a value sits on, counted from its left end; none
// where it lies between ticks or off the line.
std::optional<qint64> stepOf(const Picture& line, const PictureValue& value);

// What a screen reader says for the picture, in German:
// "Ein Streifen, 3 von 4 Teilen gefärbt (3/4)".
QString pictureText(const Picture& picture);

// One shape of a picture, in units of the text's em, y downwards.
struct PictureShape {
    enum Kind {
        Part,     // a part of a bar: rect, coloured or not
        Sector,   // a part of a circle: rect is the circle, angles in degrees
        Line,     // line, in the text colour, `width` thick
        Arrow,    // line with a head at p2, in the text colour
        Curve,    // quadratic curve line.p1 over `control` to line.p2, mark colour, with a head
        Dot,      // a point on a number line: rect, mark colour
        Label,    // text centred on `at.x` with its baseline at `at.y`
    };
    Kind kind = Part;
    QRectF rect;
    bool coloured = false;
    qreal startAngle = 0; // counter-clockwise from three o'clock
    qreal spanAngle = 0;
    QLineF line;
    QPointF control;
    QList<QPointF> head; // Arrow and Curve: the arrowhead, filled
    qreal width = 0;
    QPointF at;
    QString text;
    // What the shape shows, the class of its SVG element: "voll" and "leer"
    // for parts, "strich" for a tick of a number line, "punkt", "sprung",
    // "achse", "bruchstrich", "zahl".
    QString role;
    int row = -1; // Bars and circles: the row of the description it draws
};

struct PictureLayout {
    QSizeF size; // in em
    QList<PictureShape> shapes;
};
PictureLayout layoutPicture(const Picture& picture);

// The picture as SVG for browsers, at a text size of 16 pixels.
QString pictureSvg(const Picture& picture);

// A picture in a page: <span class="bild" data-bild="..." ...>svg</span>.
struct PictureSpan {
    qsizetype start = 0; // of the whole element in the text searched
    qsizetype length = 0;
    QString description; // the data-bild value, entities resolved
    QString label;       // its aria-label
    QString content;     // what stands inside: the SVG
};
QList<PictureSpan> pictureSpans(const QString& html);

// The text with every picture replaced by an image slot the viewer draws; a
// picture whose description is not read stays as its text, in brackets.
QString renderPictures(const QString& html);

// The text with each picture's label and SVG made anew from its description,
// as the file must carry them; pictures not read stay as they are.
QString refreshPictures(const QString& html);

// The description behind an image name of renderPictures, or nothing.
std::optional<QString> pictureDescription(const QString& imageName);

} // namespace zelmohelp
