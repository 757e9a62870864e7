// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The help viewer's reading of a help file (HelpDocument::parse) and of the
// formulas and pictures in it (formulaSpans, tokenizeFormula, renderFormulas,
// pictureSpans, parsePicture, renderPictures) on
// arbitrary text. Besides crashes and undefined behaviour, libFuzzer's
// -timeout catches an input that costs more than time in proportion to its
// length. The checks are what the viewer relies on: a valid document has its
// contents page among its pages, each page once; formulas lie in the text,
// one after another; a formula the tokenizer takes is within its limit and
// has both parts of every fraction; a picture read stays within its limits
// and every shape of it within the picture.
#include <cassert>
#include <cstddef>
#include <cstdint>

#include <QSet>
#include <QString>

#include "help/helpdocument.h"
#include "help/helpnotation.h"
#include "help/helppicture.h"

namespace {

void checkFormula(const QString& formula)
{
    const auto tokens = zelmohelp::tokenizeFormula(formula);
    if (!tokens) return;
    assert(formula.size() <= zelmohelp::kMaxFormulaLength);
    assert(!tokens->isEmpty());
    for (const zelmohelp::FormulaToken& t : *tokens) {
        if (t.kind == zelmohelp::FormulaToken::Fraction || t.kind == zelmohelp::FormulaToken::Mixed)
            assert(!t.numerator.isEmpty() && !t.denominator.isEmpty());
    }
    (void)zelmohelp::formulaHtml(*tokens);
}

void checkSpans(const QString& html)
{
    qsizetype end = 0;
    for (const zelmohelp::FormulaSpan& span : zelmohelp::formulaSpans(html)) {
        assert(span.start >= end && span.length > 0 && span.start + span.length <= html.size());
        assert(html.mid(span.start).startsWith(QLatin1String("<span class=\"")));
        assert(html.mid(span.start, span.length).endsWith(QLatin1String("</span>")));
        end = span.start + span.length;
        checkFormula(span.formula);
    }
}

void checkPicture(const QString& description)
{
    const auto picture = zelmohelp::parsePicture(description);
    if (!picture) return;
    assert(description.size() <= zelmohelp::kMaxPictureLength);
    const zelmohelp::PictureLayout layout = zelmohelp::layoutPicture(*picture);
    const QRectF bounds(QPointF(0, 0), layout.size);
    assert(!layout.shapes.isEmpty() && layout.shapes.size() < 1000);
    for (const zelmohelp::PictureShape& s : layout.shapes) {
        if (s.kind == zelmohelp::PictureShape::Part || s.kind == zelmohelp::PictureShape::Sector
            || s.kind == zelmohelp::PictureShape::Dot)
            assert(bounds.contains(s.rect));
    }
    assert(!zelmohelp::pictureText(*picture).isEmpty());
    (void)zelmohelp::pictureSvg(*picture);
}

void checkPictureSpans(const QString& html)
{
    qsizetype end = 0;
    for (const zelmohelp::PictureSpan& span : zelmohelp::pictureSpans(html)) {
        assert(span.start >= end && span.length > 0 && span.start + span.length <= html.size());
        end = span.start + span.length;
        checkPicture(span.description);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    // The whole input as one formula, and as a page full of them.
    checkFormula(text);
    checkSpans(text);
    (void)zelmohelp::renderFormulas(text);
    checkPicture(text);
    checkPictureSpans(text);
    (void)zelmohelp::renderPictures(text);
    (void)zelmohelp::refreshPictures(text);

    zelmohelp::HelpDocument document;
    const bool valid = document.parse(text);
    assert(valid == document.isValid());
    assert(valid == (document.error() == zelmohelp::LoadError::None));
    if (!valid) return 0;
    const QStringList pages = document.pages();
    assert(pages.contains(document.contentsPage()));
    assert(QSet<QString>(pages.cbegin(), pages.cend()).size() == pages.size());
    for (const QString& page : pages) {
        assert(document.hasPage(page));
        assert(!document.pageHtml(page).isEmpty());
    }
    return 0;
}
