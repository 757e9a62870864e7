// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/helpformula.h"

#include "help/helppicture.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>

namespace zelmohelp {

namespace {
const QString kScheme = QString::fromLatin1(kFractionScheme);
} // namespace

// ------------------------------------------------------------------ drawing

namespace {

struct Parts {
    QString numerator;
    QString denominator;
};

std::optional<Parts> partsOf(const QTextFormat& format)
{
    if (!format.isImageFormat())
        return std::nullopt;
    const QString name = format.toImageFormat().name();
    if (!name.startsWith(kScheme))
        return std::nullopt;
    const QStringList parts = name.mid(kScheme.size()).split(QLatin1Char('|'));
    if (parts.size() != 2)
        return std::nullopt;
    return Parts{QUrl::fromPercentEncoding(parts[0].toLatin1()),
                 QUrl::fromPercentEncoding(parts[1].toLatin1())};
}

// "(" or ")" for a parenthesis drawn tall.
std::optional<QChar> parenthesisOf(const QTextFormat& format)
{
    if (!format.isImageFormat())
        return std::nullopt;
    const QString name = format.toImageFormat().name();
    const QString scheme = QString::fromLatin1(kParenthesisScheme);
    if (name != scheme + QLatin1Char('(') && name != scheme + QLatin1Char(')'))
        return std::nullopt;
    return name.back();
}

QFont fontOf(QTextDocument* document, const QTextFormat& format)
{
    return format.toCharFormat().font().resolve(document->defaultFont());
}

// The measures of one stacked fraction in a font.
struct Geometry {
    qreal width;
    qreal part;   // height of numerator and of denominator
    qreal gap;    // between a number and the bar
    qreal bar;    // thickness of the bar
    qreal margin; // above the numerator and below the denominator
    qreal shift;  // how far the bar stands above the middle of the object
    qreal height() const { return 2 * (margin + part + gap + std::abs(shift)) + bar; }
    qreal barTop() const { return height() / 2 - shift - bar / 2; }
};

// Where the layout puts the middle of an object aligned "middle", above the
// baseline: a quarter of the x-height, measured in the format's own font as
// Qt's text layout measures it.
qreal layoutMiddle(const QTextFormat& format)
{
    return QFontMetrics(format.toCharFormat().font()).xHeight() / 4.0;
}

Geometry geometryOf(const QFont& font, const Parts& parts, qreal middle)
{
    const QFontMetricsF fm(font);
    Geometry g;
    const bool parentheses = (parts.numerator + parts.denominator).contains(QLatin1Char('('));
    g.part = fm.capHeight() + (parentheses ? fm.descent() : 0.0);
    g.gap = std::max<qreal>(1.5, fm.height() * 0.1);
    g.bar = std::max<qreal>(1.0, fm.lineWidth());
    // Together the margins of two lines of a calculation keep more than a
    // quarter of a line between a denominator and the numerator below it.
    g.margin = fm.height() * 0.15;
    // The bar belongs at the height of the minus sign beside it, which is
    // not where the layout puts the middle of the object: the object grows
    // on one side so that the bar can stand there.
    QPainterPath outline;
    outline.addText(0, 0, font, QStringLiteral("−"));
    const QRectF minus = outline.boundingRect();
    const qreal axis = minus.isEmpty() ? fm.xHeight() / 2 : -minus.center().y();
    g.shift = axis - middle;
    const qreal side = fm.horizontalAdvance(QLatin1Char(' ')) * 0.5;
    g.width = std::max(fm.horizontalAdvance(parts.numerator), fm.horizontalAdvance(parts.denominator))
              + 2 * side;
    return g;
}

} // namespace

// ------------------------------------------------------------- pictures

namespace {

std::optional<Picture> pictureOf(const QTextFormat& format)
{
    if (!format.isImageFormat())
        return std::nullopt;
    const auto description = pictureDescription(format.toImageFormat().name());
    return description ? parsePicture(*description) : std::nullopt;
}

// The em of the text around the picture, which the picture's measures are in.
qreal emOf(const QFont& font)
{
    const QFontMetricsF fm(font);
    return (fm.ascent() + fm.descent()) / 1.16;
}

void drawPicture(QPainter* painter, const QRectF& rect, const QFont& font, const QColor& ink,
                 const PictureLayout& layout)
{
    const qreal em = emOf(font);
    const QColor fill(QString::fromLatin1(kPictureFill));
    const QColor mark(QString::fromLatin1(kPictureMark));
    const QFontMetricsF fm(font);
    const auto at = [&](QPointF p) { return rect.topLeft() + p * em; };
    const auto pen = [&](const QColor& colour, qreal width) {
        QPen p(colour, std::max<qreal>(1.0, width * em));
        p.setCapStyle(Qt::FlatCap);
        return p;
    };
    const auto head = [&](const QList<QPointF>& points, const QColor& colour) {
        QPolygonF polygon;
        for (const QPointF& p : points)
            polygon << at(p);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawPolygon(polygon);
    };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(font);
    for (const PictureShape& s : layout.shapes) {
        const QRectF box(at(s.rect.topLeft()), s.rect.size() * em);
        switch (s.kind) {
        case PictureShape::Part:
            painter->setPen(pen(ink, 0.09));
            painter->setBrush(s.coloured ? fill : QColor(Qt::white));
            painter->drawRect(box);
            break;
        case PictureShape::Sector:
            painter->setPen(pen(ink, 0.09));
            painter->setBrush(s.coloured ? fill : QColor(Qt::white));
            if (std::abs(s.spanAngle) >= 360)
                painter->drawEllipse(box);
            else
                painter->drawPie(box, qRound(s.startAngle * 16), qRound(s.spanAngle * 16));
            break;
        case PictureShape::Line:
            painter->setPen(pen(ink, s.width));
            painter->drawLine(QLineF(at(s.line.p1()), at(s.line.p2())));
            break;
        case PictureShape::Arrow:
            painter->setPen(pen(ink, s.width));
            painter->drawLine(QLineF(at(s.line.p1()), at(s.line.p2())));
            head(s.head, ink);
            break;
        case PictureShape::Curve: {
            QPainterPath path(at(s.line.p1()));
            path.quadTo(at(s.control), at(s.line.p2()));
            painter->setPen(pen(mark, s.width));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(path);
            head(s.head, mark);
            break;
        }
        case PictureShape::Dot:
            painter->setPen(Qt::NoPen);
            painter->setBrush(mark);
            painter->drawEllipse(box);
            break;
        case PictureShape::Label: {
            painter->setPen(ink);
            const QPointF p = at(s.at);
            painter->drawText(QPointF(p.x() - fm.horizontalAdvance(s.text) / 2, p.y()), s.text);
            break;
        }
        }
    }
    painter->restore();
}

} // namespace

void FractionObject::install(QTextDocument* document, FractionObject* handler)
{
    // The file has no images of its own; its image slots are fractions and
    // pictures drawn from their descriptions.
    document->documentLayout()->registerHandler(QTextFormat::ImageObject, handler);
}

void FractionObject::spaceParagraphs(QTextDocument* document)
{
    // Marks the paragraphs already spaced, so that a second call adds nothing.
    constexpr int kSpaced = QTextFormat::UserProperty + 2;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().hasProperty(kSpaced))
            continue;
        bool fractions = false;
        for (auto it = block.begin(); !it.atEnd() && !fractions; ++it)
            fractions = bool(partsOf(it.fragment().charFormat()));
        if (!fractions)
            continue;
        const QFont font = block.charFormat().font().resolve(document->defaultFont());
        const qreal extra = QFontMetricsF(font).height() / 4;
        QTextBlockFormat format = block.blockFormat();
        format.setTopMargin(format.topMargin() + extra);
        format.setBottomMargin(format.bottomMargin() + extra);
        format.setProperty(kSpaced, true);
        QTextCursor(block).setBlockFormat(format);
    }
}

namespace {

bool holdsFraction(const QTextBlock& block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (partsOf(it.fragment().charFormat()))
            return true;
    }
    return false;
}

void tablesIn(QTextFrame* frame, QList<QTextTable*>& tables)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables.append(table);
        tablesIn(child, tables);
    }
}

} // namespace

void FractionObject::alignTables(QTextDocument* document)
{
    // What each cell was given above and below its content, so that a
    // second call starts from the file's own padding.
    constexpr int kTopGiven = QTextFormat::UserProperty + 3;
    constexpr int kBottomGiven = QTextFormat::UserProperty + 4;
    QList<QTextTable*> tables;
    tablesIn(document->rootFrame(), tables);
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    for (QTextTable* table : tables) {
        QList<QTextTableCell> cells;
        bool fractions = false;
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (!cell.isValid() || cell.row() != r || cell.column() != c)
                    continue;
                for (QTextBlock b = cell.firstCursorPosition().block();
                     b.isValid() && b.position() <= cell.lastPosition(); b = b.next())
                    fractions = fractions || holdsFraction(b);
                cells.append(cell);
            }
        }
        if (!fractions || cells.size() < 2)
            continue;
        // From the top, with the file's own padding.
        const qreal padding = table->format().cellPadding();
        for (QTextTableCell& cell : cells) {
            QTextTableCellFormat format = cell.format().toTableCellFormat();
            const auto own = [&](QTextFormat::Property side, int given) {
                return format.hasProperty(side) ? format.doubleProperty(side) - format.doubleProperty(given) : padding;
            };
            format.setTopPadding(own(QTextFormat::TableCellTopPadding, kTopGiven));
            format.setBottomPadding(own(QTextFormat::TableCellBottomPadding, kBottomGiven));
            format.clearProperty(kTopGiven);
            format.clearProperty(kBottomGiven);
            format.setVerticalAlignment(QTextCharFormat::AlignTop);
            cell.setFormat(format);
        }
        layout->documentSize(); // lays the document out
        struct Measure {
            qreal above = 0; // from the top of the cell's content to its first baseline
            qreal below = 0; // from there to the end of its content
        };
        QList<Measure> measures;
        qreal above = 0;
        qreal below = 0;
        for (const QTextTableCell& cell : cells) {
            const QTextBlock first = cell.firstCursorPosition().block();
            const QTextBlock last = cell.lastCursorPosition().block();
            Measure m;
            if (first.layout() && first.layout()->lineCount() > 0) {
                const QRectF top = layout->blockBoundingRect(first);
                const QRectF bottom = layout->blockBoundingRect(last);
                const QTextLine line = first.layout()->lineAt(0);
                m.above = line.y() + line.ascent();
                m.below = bottom.bottom() - top.top() - m.above;
            }
            measures.append(m);
            above = std::max(above, m.above);
            below = std::max(below, m.below);
        }
        for (qsizetype k = 0; k < cells.size(); ++k) {
            QTextTableCellFormat format = cells[k].format().toTableCellFormat();
            const qreal top = above - measures[k].above;
            const qreal bottom = below - measures[k].below;
            format.setTopPadding(format.topPadding() + top);
            format.setBottomPadding(format.bottomPadding() + bottom);
            format.setProperty(kTopGiven, top);
            format.setProperty(kBottomGiven, bottom);
            cells[k].setFormat(format);
        }
    }
}

QString FractionObject::textOf(const QTextFormat& format)
{
    if (const auto picture = pictureOf(format))
        return QStringLiteral("Bild: ") + pictureText(*picture);
    if (const auto sign = parenthesisOf(format))
        return QString(*sign);
    const auto parts = partsOf(format);
    return parts ? fractionText(parts->numerator, parts->denominator) : QString();
}

QSizeF FractionObject::intrinsicSize(QTextDocument* document, int, const QTextFormat& format)
{
    if (const auto picture = pictureOf(format))
        return layoutPicture(*picture).size * emOf(fontOf(document, format));
    if (parenthesisOf(format)) {
        // As tall as a fraction beside it, so that the line keeps its bar.
        const QFont font = fontOf(document, format);
        const Geometry g = geometryOf(font, {QStringLiteral("1"), QStringLiteral("1")}, layoutMiddle(format));
        return {QFontMetricsF(font).horizontalAdvance(QLatin1Char('(')) * 1.2, g.height()};
    }
    const auto parts = partsOf(format);
    if (!parts)
        return {};
    const Geometry g = geometryOf(fontOf(document, format), *parts, layoutMiddle(format));
    return {g.width, g.height()};
}

void FractionObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                                const QTextFormat& format)
{
    const QFont font = fontOf(document, format);
    const QTextCharFormat chars = format.toCharFormat();
    // Without a colour of its own, the colour the page's text is drawn in.
    const QColor colour =
        chars.foreground().style() != Qt::NoBrush ? chars.foreground().color() : painter->pen().color();
    if (const auto picture = pictureOf(format)) {
        drawPicture(painter, rect, font, colour, layoutPicture(*picture));
        return;
    }
    if (const auto sign = parenthesisOf(format)) {
        // A curve from above the numerator to below the denominator, its
        // middle at the bar, in the weight of the text's strokes.
        const Geometry g = geometryOf(font, {QStringLiteral("1"), QStringLiteral("1")}, layoutMiddle(format));
        const QFontMetricsF fm(font);
        const qreal middle = rect.top() + g.barTop() + g.bar / 2;
        const qreal reach = g.part + g.gap + g.bar / 2 + fm.descent() * 0.5;
        const qreal stroke = std::max<qreal>(1.0, fm.lineWidth() * 1.3);
        const qreal inner = rect.width() * 0.3;
        const qreal outer = rect.width() * 0.8;
        const bool opening = *sign == QLatin1Char('(');
        const qreal ends = rect.left() + (opening ? outer : rect.width() - outer);
        const qreal bulge = rect.left() + (opening ? inner : rect.width() - inner) - (opening ? 1 : -1) * stroke;
        QPainterPath path(QPointF(ends, middle - reach));
        path.cubicTo(QPointF(bulge, middle - reach / 2), QPointF(bulge, middle + reach / 2), QPointF(ends, middle + reach));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
        painter->restore();
        return;
    }
    const auto parts = partsOf(format);
    if (!parts)
        return;
    const Geometry g = geometryOf(font, *parts, layoutMiddle(format));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const qreal barTop = rect.top() + g.barTop();
    const qreal inset = QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * 0.25;
    painter->fillRect(QRectF(rect.left() + inset, barTop, rect.width() - 2 * inset, g.bar), colour);

    painter->setFont(font);
    painter->setPen(colour);
    const QFontMetricsF fm(font);
    const auto centred = [&](const QString& text, qreal baseline) {
        const qreal x = rect.left() + (rect.width() - fm.horizontalAdvance(text)) / 2;
        painter->drawText(QPointF(x, baseline), text);
    };
    const qreal drop = g.part - fm.capHeight(); // room for what hangs below a baseline
    centred(parts->numerator, barTop - g.gap - drop);
    centred(parts->denominator, barTop + g.bar + g.gap + fm.capHeight());
    painter->restore();
}

// ------------------------------------------------------------ list marks

namespace {

// Where the list's own style is kept while the document shows none.
constexpr int kMarkStyle = QTextFormat::UserProperty + 1;

} // namespace

void ListMarks::takeOver(QTextDocument* document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextList* list = block.textList();
        if (!list || list->format().hasProperty(kMarkStyle))
            continue;
        QTextListFormat format = list->format();
        format.setProperty(kMarkStyle, int(format.style()));
        // Without a style the layout keeps the indent and draws no mark.
        format.setStyle(QTextListFormat::ListStyleUndefined);
        list->setFormat(format);
    }
}

void ListMarks::draw(QPainter* painter, const QTextDocument* document, const QColor& colour)
{
    const QAbstractTextDocumentLayout* documentLayout = document->documentLayout();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(colour);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextList* list = block.textList();
        if (!list || !list->format().hasProperty(kMarkStyle) || !block.isVisible())
            continue;
        // The first line's start and baseline, in the document's coordinates
        // (the block's rectangle starts where its layout is placed; asking
        // for it lays the block out).
        const QPointF origin = documentLayout->blockBoundingRect(block).topLeft();
        const QTextLayout* layout = block.layout();
        if (layout->lineCount() == 0)
            continue;
        const QTextLine line = layout->lineAt(0);
        const qreal left = origin.x() + line.naturalTextRect().left();
        const qreal baseline = origin.y() + line.y() + line.ascent();

        // The item's own font, not that of its first word, which may be bold.
        const QFont font = block.charFormat().font().resolve(document->defaultFont());
        const QFontMetricsF fm(font);
        const qreal space = fm.horizontalAdvance(QLatin1Char(' '));
        const auto style = QTextListFormat::Style(list->format().intProperty(kMarkStyle));
        if (style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
            || style == QTextListFormat::ListSquare) {
            // A bullet in the middle of the x-height, where the eye finds the line.
            const qreal size = fm.lineSpacing() / 3;
            const QRectF mark(left - space - size, baseline - fm.xHeight() / 2 - size / 2, size, size);
            if (style == QTextListFormat::ListSquare) {
                painter->fillRect(mark, colour);
            } else if (style == QTextListFormat::ListCircle) {
                painter->setBrush(Qt::NoBrush);
                painter->drawEllipse(mark);
            } else {
                painter->setBrush(colour);
                painter->setPen(Qt::NoPen);
                painter->drawEllipse(mark);
                painter->setPen(colour);
            }
        } else {
            // A number stands on the baseline of the text beside it.
            const QString number = QString::number(list->itemNumber(block) + 1) + QLatin1Char('.');
            painter->setFont(font);
            painter->drawText(QPointF(left - space - fm.horizontalAdvance(number), baseline), number);
        }
    }
    painter->restore();
}

} // namespace zelmohelp
