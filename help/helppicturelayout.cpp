// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where each part of a picture lies, and the same shapes as SVG for a browser.
#include "help/helppicture.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelmohelp {

namespace {
// Turns a picture into a flat list of shapes measured in ems, and that list into SVG text.
// layoutPicture hands a number line to layoutLine and other kinds to layoutRows; both append
// shapes in drawing order, so a later shape lies over an earlier one. The height of y grows
// downwards throughout. pictureSvg takes the finished layout, writes each shape through svgShape
// and scales ems to pixels in px, so positions are decided in the layout alone. The row number
// stamped on a shape is what later sorts the SVG into groups.
const QString kMinus = QStringLiteral("−");
} // namespace

// ---------------------------------------------------------------- layout

namespace {

// Widths of text, estimated: the layout needs no fonts, and every label is
// drawn centred on its place, so an estimate only sets the room around it.
constexpr qreal kDigit = 0.6;
constexpr qreal kCap = 0.72;     // height of a digit
constexpr qreal kBarGap = 0.22;  // between a digit and a fraction's bar
constexpr qreal kAxis = 0.3;     // height of a minus sign above the baseline

// `at` is the middle of the text's baseline, not a corner: the SVG writes it with text-anchor
// middle, so callers add half the estimated width to a left edge.
PictureShape label(QPointF at, const QString& text, const QString& role = QStringLiteral("zahl"))
{
    PictureShape s;
    s.kind = PictureShape::Label;
    s.at = at;
    s.text = text;
    s.role = role;
    return s;
}

PictureShape line(QLineF l, qreal width, const QString& role)
{
    PictureShape s;
    s.kind = PictureShape::Line;
    s.line = l;
    s.width = width;
    s.role = role;
    return s;
}

// The three corners of an arrowhead whose point is `tip` and whose base lies towards `from`. Equal
// points give no direction and would divide by zero, so the list is then empty.
QList<QPointF> headAt(QPointF tip, QPointF from)
{
    const QLineF back(tip, from);
    const qreal length = back.length();
    if (length == 0)
        return {};
    // For tip (10, 3) and from (0, 3) the unit vector is (-1, 0), and the base corners lie at x =
    // 9.45, about 0.25 above and below the line.
    const QPointF unit = (from - tip) / length;
    const QPointF normal(-unit.y(), unit.x());
    constexpr qreal size = 0.55;
    return {tip, tip + unit * size + normal * size * 0.45, tip + unit * size - normal * size * 0.45};
}

// How wide a value's label is.
qreal labelWidth(const PictureValue& value)
{
    // Has to add up the same pieces as addLabel, with the same 0.2 after a whole number and 0.3
    // around a fraction, or labels lose their centring and the picture its right margin. The sign
    // is counted apart, so the numerator is taken as a magnitude. A negative 3/2 written as a
    // mixed number gives 0.6 + 0.6 + 0.2 + 0.6 + 0.3 = 2.3.
    qreal width = value.negative ? kDigit : 0;
    const qint64 whole = value.numerator / value.denominator;
    const qint64 rest = value.numerator % value.denominator;
    const bool mixed = value.written.contains(QLatin1Char(' '));
    if (value.denominator == 1)
        return width + kDigit * QString::number(value.numerator).size();
    if (mixed)
        width += kDigit * QString::number(whole).size() + 0.2;
    const qint64 top = mixed ? rest : value.numerator;
    return width + kDigit * std::max(QString::number(top).size(), QString::number(value.denominator).size()) + 0.3;
}

// A value's label from `left` on, its fraction bar (or the middle of a
// whole number) at height `middle`: "−2" and a stacked "1 over 3".
void addLabel(QList<PictureShape>& shapes, const PictureValue& value, qreal left, qreal middle, int row)
{
    const auto add = [&](PictureShape s) {
        s.row = row;
        shapes.append(s);
    };
    qreal x = left;
    // Text hangs on its baseline, so it goes kAxis below the middle; that puts the minus sign
    // level with the fraction bar.
    const qreal baseline = middle + kAxis;
    if (value.negative) {
        add(label({x + kDigit / 2, baseline}, kMinus));
        x += kDigit;
    }
    const bool mixed = value.written.contains(QLatin1Char(' '));
    if (value.denominator == 1 && !mixed) {
        const QString text = QString::number(value.numerator);
        add(label({x + kDigit * text.size() / 2, baseline}, text));
        return;
    }
    qint64 top = value.numerator;
    // A mixed number is known only by the space in its written form. 7/3 then becomes the whole
    // number 2 and a fraction with 1 on top; without the space it stays 7 over 3.
    if (mixed) {
        const QString whole = QString::number(value.numerator / value.denominator);
        add(label({x + kDigit * whole.size() / 2, baseline}, whole));
        x += kDigit * whole.size() + 0.2;
        top = value.numerator % value.denominator;
    }
    const QString numerator = QString::number(top);
    const QString denominator = QString::number(value.denominator);
    const qreal width = kDigit * std::max(numerator.size(), denominator.size()) + 0.3;
    add(line(QLineF(x, middle, x + width, middle), 0.07, QStringLiteral("bruchstrich")));
    add(label({x + width / 2, middle - kBarGap}, numerator));
    // The place given is a baseline, so the digit's height is added to the gap: the baseline lies
    // 0.94 below the bar and the top of the digit 0.22 below it, matching the gap above the bar.
    add(label({x + width / 2, middle + kBarGap + kCap}, denominator));
}

PictureLayout layoutRows(const Picture& picture)
{
    const bool bars = picture.kind == Picture::Bars;
    // Starts at 1 so that the division below holds even with no rows.
    qint64 most = 1;
    for (const PictureValue& row : picture.rows)
        most = std::max(most, barsOf(row));
    constexpr qreal gap = 0.6;
    // Bars share 24 ems, gaps not counted, but none is wider than 12: one or two bars get 12 each,
    // three get 8. Every row uses the width found for the fullest row, so wholes compare in size.
    const qreal barWidth = bars ? std::min<qreal>(12.0, 24.0 / most) : 3.2;
    const qreal barHeight = bars ? 1.5 : 3.2;
    const qreal pitch = bars ? 2.7 : 3.8;
    // One equals sign anywhere moves all rows right, so that their wholes still begin at the same
    // x.
    const bool signs = std::find(picture.equal.cbegin(), picture.equal.cend(), true) != picture.equal.cend();
    const qreal left = signs ? 1.6 : 0.1;
    const qreal labelLeft = left + most * barWidth + (most - 1) * gap + 1.0;

    PictureLayout layout;
    qreal widest = 0;
    for (qsizetype k = 0; k < picture.rows.size(); ++k) {
        const PictureValue& row = picture.rows[k];
        const qreal middle = pitch / 2 + k * pitch;
        // Read without a check of its length: `equal` needs an entry for each row.
        if (picture.equal[k]) {
            PictureShape sign = label({0.6, middle + kAxis}, QStringLiteral("="));
            sign.row = int(k);
            layout.shapes.append(sign);
        }
        // Runs on across the wholes of a row instead of starting afresh in each. With 5/4 over two
        // bars, all four parts of the first and one part of the second are coloured; after that
        // the count drops to zero and below, and the parts stay empty.
        qint64 coloured = row.numerator;
        for (qint64 b = 0; b < barsOf(row); ++b) {
            const QRectF whole(left + b * (barWidth + gap), middle - barHeight / 2, barWidth, barHeight);
            for (qint64 p = 0; p < row.denominator; ++p) {
                PictureShape part;
                part.row = int(k);
                part.coloured = coloured > 0;
                part.role = part.coloured ? QStringLiteral("voll") : QStringLiteral("leer");
                --coloured;
                if (bars) {
                    part.kind = PictureShape::Part;
                    const qreal w = barWidth / row.denominator;
                    part.rect = QRectF(whole.left() + p * w, whole.top(), w, barHeight);
                } else {
                    // Clockwise from twelve o'clock, as a clock is read.
                    part.kind = PictureShape::Sector;
                    part.rect = whole;
                    part.spanAngle = -360.0 / row.denominator;
                    // For quarters the span is -90, so the parts start at 90, 0, -90 and -180
                    // degrees.
                    part.startAngle = 90.0 + p * part.spanAngle;
                }
                layout.shapes.append(part);
            }
        }
        addLabel(layout.shapes, row, labelLeft, middle, int(k));
        widest = std::max(widest, labelLeft + labelWidth(row));
    }
    layout.size = QSizeF(widest + 0.3, pitch * picture.rows.size());
    return layout;
}

PictureLayout layoutLine(const Picture& picture)
{
    // With 4 steps, a unit wants 2.4 * 4 = 9.6 ems. Two units get that, but ten are held to 30 /
    // 10 = 3 each, so the line never grows past 30 ems between its ends.
    const int units = picture.to - picture.from;
    // Room for a mixed number's label between two neighbouring ticks, as
    // far as the width allows.
    const qreal unit = std::min<qreal>(std::max<qreal>(3.0, 2.4 * picture.steps), 30.0 / units);
    const qreal left = 1.0;
    const bool above = !picture.points.isEmpty() || picture.jump;
    const qreal y = above ? 3.3 : 1.0;
    // The result of stepOf is used unchecked, so each point and both ends of the jump must fall on
    // a step. A value at step t gets the same x as tick t below.
    const auto xOf = [&](const PictureValue& value) { return left + *stepOf(picture, value) * unit / picture.steps; };

    PictureLayout layout;
    PictureShape axis;
    axis.kind = PictureShape::Arrow;
    // Runs 1.4 past the last tick, so the head, 0.55 long, stays clear of it.
    axis.line = QLineF(left - 0.6, y, left + units * unit + 1.4, y);
    axis.width = 0.08;
    axis.head = headAt(axis.line.p2(), axis.line.p1());
    axis.role = QStringLiteral("achse");
    layout.shapes.append(axis);
    // The end is included, as n steps need n + 1 ticks. `steps` must not be zero, since the loop
    // takes a remainder by it.
    for (int t = 0; t <= units * picture.steps; ++t) {
        const qreal x = left + t * unit / picture.steps;
        const bool whole = t % picture.steps == 0;
        const qreal reach = whole ? 0.45 : 0.25;
        layout.shapes.append(line(QLineF(x, y - reach, x, y + reach), whole ? 0.08 : 0.05, QStringLiteral("strich")));
        if (whole) {
            // Exact, because t is a multiple of `steps` here: from -2 with 4 steps, t = 8 gives 0.
            const int number = picture.from + t / picture.steps;
            layout.shapes.append(label({x, y + 0.45 + 0.25 + kCap},
                                       number < 0 ? kMinus + QString::number(-number) : QString::number(number)));
        }
    }
    const auto dot = [&](const PictureValue& value) {
        PictureShape s;
        s.kind = PictureShape::Dot;
        s.rect = QRectF(xOf(value) - 0.28, y - 0.28, 0.56, 0.56);
        s.role = QStringLiteral("punkt");
        layout.shapes.append(s);
    };
    for (const PictureValue& point : picture.points) {
        dot(point);
        // At this height a denominator's baseline is 0.81 above the axis, clear of the dot, which
        // reaches up 0.28. Row -1 keeps the label out of any row group.
        addLabel(layout.shapes, point, xOf(point) - labelWidth(point) / 2, y - 1.75, -1);
    }
    if (picture.jump) {
        PictureShape curve;
        curve.kind = PictureShape::Curve;
        const qreal x1 = xOf(picture.jump->first);
        const qreal x2 = xOf(picture.jump->second);
        // Both ends stay 0.4 above the axis, so the dots drawn afterwards do not cover the arrow's
        // tip.
        curve.line = QLineF(x1, y - 0.4, x2, y - 0.4);
        // A quadratic curve rises only halfway to its control point: the top is 1.9 above the
        // axis, at height 1.4 in the picture, although the control point itself lies just outside.
        curve.control = QPointF((x1 + x2) / 2, y - 3.4);
        curve.width = 0.1;
        // The curve arrives along the line from its control point, so the head is aimed from there
        // and not from the start.
        curve.head = headAt(curve.line.p2(), curve.control);
        curve.role = QStringLiteral("sprung");
        layout.shapes.append(curve);
        dot(picture.jump->first);
        dot(picture.jump->second);
    }
    layout.size = QSizeF(left + units * unit + 2.2, y + 2.0);
    return layout;
}

} // namespace

PictureLayout layoutPicture(const Picture& picture)
{
    return picture.kind == Picture::NumberLine ? layoutLine(picture) : layoutRows(picture);
}

// ------------------------------------------------------------------- SVG

namespace {

// Pixels to an em. The font-size written in pictureSvg must stay equal to it, or the text no
// longer fits the room laid out for it.
constexpr qreal kSvgEm = 16;
const QString kInk = QStringLiteral("#1b1b1b");
const QString kFill = QString::fromLatin1(kPictureFill);
const QString kMark = QString::fromLatin1(kPictureMark);

// One decimal, dropped where it is zero: 1.5 ems give "24" and 0.1 gives "1.6". A tiny negative
// value would round to "-0", which is written as "0".
QString px(qreal em)
{
    QString text = QString::number(em * kSvgEm, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString point(QPointF p)
{
    return px(p.x()) + QLatin1Char(',') + px(p.y());
}

QString polygon(const QList<QPointF>& points, const QString& colour)
{
    QStringList list;
    for (const QPointF& p : points)
        list << point(p);
    return QStringLiteral("<polygon points=\"%1\" fill=\"%2\"/>").arg(list.join(QLatin1Char(' ')), colour);
}

QString svgShape(const PictureShape& s)
{
    const QString fill = s.coloured ? kFill : QStringLiteral("#ffffff");
    switch (s.kind) {
    case PictureShape::Part:
        return QStringLiteral("<rect class=\"%1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\" fill=\"%6\" "
                              "stroke=\"%7\" stroke-width=\"1.5\"/>")
            .arg(s.role, px(s.rect.x()), px(s.rect.y()), px(s.rect.width()), px(s.rect.height()), fill, kInk);
    case PictureShape::Sector: {
        const QPointF c = s.rect.center();
        const qreal r = s.rect.width() / 2;
        // An arc that ends where it starts is not drawn in SVG, so an undivided whole, with a span
        // of -360, has to be a circle element.
        if (std::abs(s.spanAngle) >= 360)
            return QStringLiteral("<circle class=\"%1\" cx=\"%2\" cy=\"%3\" r=\"%4\" fill=\"%5\" stroke=\"%6\" "
                                  "stroke-width=\"1.5\"/>")
                .arg(s.role, px(c.x()), px(c.y()), px(r), fill, kInk);
        // The sine is subtracted because y grows downwards, which puts 90 degrees at the top. The
        // first quarter thus runs from (cx, cy - r) to (cx + r, cy).
        const auto at = [&](qreal degrees) {
            const qreal a = degrees * std::numbers::pi / 180;
            return QPointF(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
        };
        // A negative span runs clockwise on the screen: SVG's sweep flag 1.
        return QStringLiteral("<path class=\"%1\" d=\"M%2 L%3 A%4,%4 0 %5,%6 %7 Z\" fill=\"%8\" stroke=\"%9\" "
                              "stroke-width=\"1.5\"/>")
            .arg(s.role, point(c), point(at(s.startAngle)), px(r), std::abs(s.spanAngle) > 180 ? "1" : "0",
                 s.spanAngle < 0 ? "1" : "0", point(at(s.startAngle + s.spanAngle)), fill, kInk);
    }
    case PictureShape::Line:
        return QStringLiteral("<line class=\"%1\" x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\" stroke=\"%6\" "
                              "stroke-width=\"%7\"/>")
            .arg(s.role, px(s.line.x1()), px(s.line.y1()), px(s.line.x2()), px(s.line.y2()), kInk, px(s.width));
    case PictureShape::Arrow:
        return QStringLiteral("<line class=\"%1\" x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\" stroke=\"%6\" "
                              "stroke-width=\"%7\"/>")
                   .arg(s.role, px(s.line.x1()), px(s.line.y1()), px(s.line.x2()), px(s.line.y2()), kInk,
                        px(s.width))
               + polygon(s.head, kInk);
    case PictureShape::Curve:
        // Without fill none, a browser would fill the area under the curve with black.
        return QStringLiteral("<path class=\"%1\" d=\"M%2 Q%3 %4\" fill=\"none\" stroke=\"%5\" stroke-width=\"%6\"/>")
                   .arg(s.role, point(s.line.p1()), point(s.control), point(s.line.p2()), kMark, px(s.width))
               + polygon(s.head, kMark);
    case PictureShape::Dot:
        return QStringLiteral("<circle class=\"%1\" cx=\"%2\" cy=\"%3\" r=\"%4\" fill=\"%5\"/>")
            .arg(s.role, px(s.rect.center().x()), px(s.rect.center().y()), px(s.rect.width() / 2), kMark);
    case PictureShape::Label:
        // All values go in through one arg call, so a percent sign in the text would not be taken
        // for another placeholder.
        return QStringLiteral("<text class=\"%1\" x=\"%2\" y=\"%3\" text-anchor=\"middle\" fill=\"%4\">%5</text>")
            .arg(s.role, px(s.at.x()), px(s.at.y()), kInk, s.text.toHtmlEscaped());
    }
    return {};
}

} // namespace

QString pictureSvg(const Picture& picture)
{
    const PictureLayout layout = layoutPicture(picture);
    // Width and height serve the viewBox too, so one unit inside the picture is one pixel at its
    // natural size.
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                                 "viewBox=\"0 0 %1 %2\" font-family=\"sans-serif\" font-size=\"16\" "
                                 "aria-hidden=\"true\">\n")
                      .arg(px(layout.size.width()), px(layout.size.height()));
    // The parts of each row in a group of their own, so that a row can be
    // told from the next one.
    int row = -1;
    for (const PictureShape& s : layout.shapes) {
        // -1 means that no group is open. Rows 0, 0, 1 open a group, then close it and open the
        // next; the last one is closed after the loop. Shapes of one row must follow each other in
        // the list, or the row falls into several groups.
        if (s.row != row) {
            if (row >= 0)
                svg += QStringLiteral("</g>\n");
            if (s.row >= 0)
                svg += QStringLiteral("<g class=\"reihe\">\n");
            row = s.row;
        }
        svg += svgShape(s) + QLatin1Char('\n');
    }
    if (row >= 0)
        svg += QStringLiteral("</g>\n");
    return svg + QStringLiteral("</svg>");
}

} // namespace zelmohelp
