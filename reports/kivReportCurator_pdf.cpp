// A prepared report drawn as PDF pages, in report units (the preparation scales each page
// by 1 / scale): section headers, column headings and their numbers, rows with indentation
// marks, boxes and lines, page breaks with page lines, and a tap area per row.
//
// Layout: the table runs from x = 12 to reportWidth - 12; a column starts at x, its text at
// x + 6, the next column at x + width + 12; pages start at top = 12 and end 24 units above
// the page bottom. A row that does not fit closes the box and continues on a new page
// after its page line and the numbers line; a row taller than a page runs past its bottom.
#include <algorithm>

#include "core/kivDiagramm.h"
#include "objects/ColorIdentifiers.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/graphics/Text.h"
#include "reports/kivReportCurator.h"

namespace reportpdf {

// Draws the report in one forward pass: drawReport paints the first page and hands the root
// diagram to drawDiagramm, which walks the objects in sorted order and has drawObject measure and
// draw each row. Two shared fields carry the position: top_ is the y where the next thing goes,
// sectionTop_ the upper edge of the box still open. closeSection draws that box after its rows,
// when its height is known, so a page break needs it before startNewPage, which resets both.
// drawPage stands apart and shows a stored page or a placeholder.
constexpr double kLeft = 12;
constexpr double kTextInset = 6;
constexpr double kGap = 12;
constexpr double kBottomMargin = 24;
constexpr double kRowGap = 2;
constexpr double kSectionGap = 40;
constexpr double kMinSectionRoom = 150;
constexpr double kIndentStep = 15;
constexpr double kMinIndentedText = 100;
constexpr double kCellHeight = 500;
constexpr const char* kPageLine = "Page %li: %@ (%@)";
constexpr const char* kReportEmpty = "Report is empty";
constexpr const char* kPreparing = "Preparing of report";

void strokeLine(platform::gfx::Context& ctx, double x1, double y1, double x2, double y2) {
    ctx.beginPath();
    ctx.moveTo(x1, y1);
    ctx.lineTo(x2, y2);
    ctx.stroke();
}

// Text in the fill colour in force.
double drawCell(platform::gfx::Context& ctx, const std::string& text, const platform::Rect& r,
                const platform::gfx::Font& font) {
    return ctx.drawText(text, r, font, ctx.fillColor()).height;
}

double cellHeight(const std::string& text, double width, const platform::gfx::Font& font) {
    return platform::gfx::measureText(text, font, {width, kCellHeight}).height;
}

}  // namespace reportpdf

void kivReportCurator::drawReport(platform::gfx::PdfContext& ctx) {
    if (!report_ || !diagramm_ || !haveFields()) return;
    currentPage_ = 1;
    kivObject::setFillColor(ctBaseFill, ctx);
    ctx.fillRect(platform::Rect{0, 0, pageSize_.width, pageSize_.height});
    kivObject::setFillColor(ctBaseText, ctx);
    kivObject::setStrokeColor(ctGrid, ctx);
    top_ = sectionTop_ = 12;
    drawDiagramm(diagramm_, 0, ctx);
    if (currentPage_ == 1 && top_ == 12) {
        // Only a plain report without rows gets here: the titles, headings and an empty box.
        drawHeader(ctx, diagramm_);
        closeSection(ctx);
    }
}

// Level 0 is a section with its own header and box; deeper levels add rows to the open box. A
// report that is not plain draws its header at once, while a plain one leaves isNeedTop_ set for
// the first row that passes the skip rules.
void kivReportCurator::drawDiagramm(const std::shared_ptr<kivDiagramm>& d, int64_t indentLevel,
                                    platform::gfx::PdfContext& ctx) {
    if (!d) return;
    const bool plain = report_->structType() == ReportStructPlain;
    isNeedTop_ = false;
    if (indentLevel == 0) {
        isNeedTop_ = true;
        if (!plain) {
            drawHeader(ctx, d);
            drawHeadingNumbers(ctx);
            isNeedTop_ = false;
        }
    }
    bool anyRow = false;
    std::vector<std::shared_ptr<kivDiagramm>> remembered;
    const kivDiagramm::ObjectList objects = d->sortedObjects();
    for (const auto& o : objects) {
        // drawObject stands left of the || so that it runs for each object; the other way round,
        // drawing would stop after the first row.
        anyRow = drawObject(o, indentLevel, ctx) || anyRow;
        if (!o->haveDrillDown()) continue;
        if (isWalkedInPlace(o)) {
            drawDiagramm(o->drillDown(), indentLevel + 1, ctx);
        } else if (report_->structType() != ReportStructTree && report_->structType() != ReportStructGanttTree) {
            // In a plain report these become sections of their own below this box; a tree leaves
            // out drill-downs that are not walked in place.
            if (auto dd = o->drillDown()) remembered.push_back(dd);
        }
    }
    if (indentLevel == 0) {
        if (anyRow || !plain) closeSection(ctx);
        if (plain) {
            if (anyRow) top_ += reportpdf::kSectionGap;
            // On a page 800 high, top_ = 626 leaves 800 - 626 - 24 = 150 and stays; 627 goes to a
            // new page.
            if (pageSize_.height - top_ - reportpdf::kBottomMargin < reportpdf::kMinSectionRoom) startNewPage(ctx);
            // Starts again at level 0, so each section asks for its own header and may bring
            // further sections after it.
            for (const auto& dd : remembered) drawDiagramm(dd, 0, ctx);
        }
    }
    totalPages_ = currentPage_;
}

// Returns true only when a row was drawn. The skip rules are settled before any drawing, so a
// skipped row leaves top_, the pending header and the page as they were.
bool kivReportCurator::drawObject(const std::shared_ptr<kivObject>& obj, int64_t indentLevel,
                                  platform::gfx::PdfContext& ctx) {
    using namespace reportpdf;
    if (isSkipObject(obj)) return false;
    const auto& fields = report_->fields();
    const size_t n = std::min(fields.size(), kMaxFields);
    const bool tree = report_->structType() == ReportStructTree || report_->structType() == ReportStructGanttTree;
    auto fontFor = [this](int32_t type) -> const platform::gfx::Font& {
        return type == ReportFieldDescription ? smallFont_ : fieldsFont_;
    };
    // A negative width marks a column merged into the one before it: its value goes under that
    // column's text in the small font.
    auto mergedNext = [&](size_t i) { return i + 1 < n && fieldWidths_[i + 1] < 0; };

    // Measuring pass: the skip rules, the values and the row height.
    std::vector<Value> values(n);
    Value mergedValue;
    double rowHeight = 0;
    for (size_t i = 0; i < n; ++i) {
        const double w = fieldWidths_[i];
        if (w < 0) continue;
        const auto& f = *fields[i];
        values[i] = field(f, obj, indentLevel);
        if ((!values[i] && f.isSkipRowWhenEmpty()) || (values[i] && f.isSkipRowWhenPresent())) return false;
        // Comes after the skip rules, so a column of width 0 is not shown but still filters rows.
        if (w == 0) continue;
        double textWidth = w;
        if (f.fieldType() == ReportFieldName && tree && indentLevel > 0)
            textWidth = std::max(w - kIndentStep * static_cast<double>(indentLevel), kMinIndentedText);
        double h = values[i] ? cellHeight(*values[i], textWidth, fontFor(f.fieldType())) : 0;
        if (mergedNext(i)) {
            // The merged description is shown, but its skip rules are not applied.
            mergedValue = field(*fields[i + 1], obj, indentLevel);
            if (mergedValue) h += cellHeight(*mergedValue, textWidth, smallFont_) + kRowGap;
        }
        rowHeight = std::max(rowHeight, h);
    }

    // Waits for the measuring pass, since a rejected row must not bring out a header. The diagram
    // is taken from the object because in a drill-down section it is not diagramm_.
    if (indentLevel == 0 && isNeedTop_) {
        auto d = obj->diagramm();
        drawHeader(ctx, d ? d : diagramm_);
        drawHeadingNumbers(ctx);
        isNeedTop_ = false;
    }
    // Checked after the header has moved top_. On a page 800 high a row of 30 fits at top_ = 744,
    // as 744 + 30 + 2 = 776, and breaks at 745. The box is closed first, while top_ and
    // sectionTop_ still belong to the old page.
    if (top_ + rowHeight + kRowGap > pageSize_.height - kBottomMargin) {
        closeSection(ctx);
        startNewPage(ctx);
        drawHeadingNumbers(ctx);
    }

    // Drawing pass.
    double x = kLeft;
    double drawnHeight = 0;
    for (size_t i = 0; i < n; ++i) {
        const double w = fieldWidths_[i];
        if (w <= 0) continue;
        const auto& f = *fields[i];
        platform::Rect text{x + kTextInset, top_, w, kCellHeight};
        if (f.fieldType() == ReportFieldName && tree && indentLevel > 0) {
            const double level = static_cast<double>(indentLevel);
            // In a column 160 wide, level 2 indents by 30 and leaves 130; level 5 would leave 85,
            // so it indents by 60 and keeps the minimum of 100.
            const double indent = w - kIndentStep * level >= kMinIndentedText ? kIndentStep * level
                                                                               : std::max(w - kMinIndentedText, 0.0);
            text.x += indent;
            text.width -= indent;
            // The marks need the grid colour as fill; without save and restore the cell texts
            // after them would take it too.
            ctx.save();
            kivObject::setFillColor(ctGrid, ctx);
            for (int64_t k = 0; k < indentLevel; ++k) {
                // One diamond per level, 15 apart: level 2 has centres at x + 13 and x + 28, and
                // its text starts at x + 36.
                const double cx = x + kIndentStep * static_cast<double>(k) + 13, cy = top_ + 11;
                ctx.beginPath();
                ctx.moveTo(cx - 2, cy);
                ctx.lineTo(cx, cy - 2);
                ctx.lineTo(cx + 2, cy);
                ctx.lineTo(cx, cy + 2);
                ctx.closePath();
                ctx.fill();
            }
            ctx.restore();
        }
        double h = values[i] ? drawCell(ctx, *values[i], text, fontFor(f.fieldType())) : 0;
        if (mergedNext(i) && mergedValue) {
            h += drawCell(ctx, *mergedValue, {text.x, top_ + h + kRowGap, text.width, kCellHeight}, smallFont_) +
                 kRowGap;
        }
        drawnHeight = std::max(drawnHeight, h);
        x += w + kGap;
    }
    // The line below must clear the text as drawn, which can be taller than measured, so the
    // larger height counts.
    rowHeight = std::max(rowHeight, drawnHeight);

    const double rowTop = top_;
    top_ += rowHeight + kRowGap;
    // Recorded after a possible page break, so that page and rectangle match where the row landed.
    // The area spans the table and includes the gap under the row.
    hints_.push_back(std::make_shared<kivReportObjectHint>(
        obj, currentPage_, platform::Rect{kLeft, rowTop, reportWidth_ - 2 * kLeft, top_ - rowTop}));
    kivObject::setStrokeColor(ctGrid, ctx);
    ctx.setLineWidth(1);
    strokeLine(ctx, kLeft, top_, reportWidth_ - kLeft, top_);
    return true;
}

// Leaves top_ under the heading line and sectionTop_ at the top of the headings, so closeSection
// later boxes headings and rows together, without the titles.
void kivReportCurator::drawHeader(platform::gfx::Context& ctx, const std::shared_ptr<kivDiagramm>& d) {
    using namespace reportpdf;
    sectionTop_ = top_;
    const double textWidth = pageSize_.width - 36;
    const std::string diagramName = d ? d->name().value_or("") : std::string();
    const auto first = ctx.drawText(diagramName, {18, top_ + 3, textWidth, 200}, platform::gfx::Font::boldSystemFont(17),
                                    ctx.fillColor());
    top_ += first.height + 4;
    const auto second = ctx.drawText(report_->name().value_or(""), {18, top_ + 2, textWidth, 200},
                                     platform::gfx::Font::systemFont(16), ctx.fillColor());
    top_ += second.height + 8;
    const double right = reportWidth_ - kLeft;
    // Titles may use the page's width, which can exceed the table's. If one is too wide the frame
    // is left out, as its right side would cut through the text.
    if (first.width <= reportWidth_ - 36 && second.width <= reportWidth_ - 36) {
        kivObject::setStrokeColor(ctFrame, ctx);
        ctx.setLineWidth(2);
        // Three sides only: the top line of the box from closeSection closes the frame below.
        ctx.beginPath();
        ctx.moveTo(kLeft, top_);
        ctx.lineTo(kLeft, sectionTop_);
        ctx.lineTo(right, sectionTop_);
        ctx.lineTo(right, top_);
        ctx.stroke();
    }
    sectionTop_ = top_;
    double x = kLeft, tallest = 0;
    const auto& fields = report_->fields();
    for (size_t i = 0; i < fields.size() && i < kMaxFields; ++i) {
        const double w = fieldWidths_[i];
        if (w <= 0) continue;
        const std::string heading = kivReportField::fieldNameForType(fields[i]->fieldType(), kivReportField::kNameHeading);
        tallest = std::max(tallest, drawCell(ctx, heading, {x + kTextInset, top_, w, 200}, headerFont_));
        x += w + kGap;
    }
    top_ += tallest + kRowGap;
    kivObject::setStrokeColor(ctGrid, ctx);
    ctx.setLineWidth(1);
    strokeLine(ctx, kLeft, top_, right, top_);
}

// Counts only the visible columns, in the order of the headings, so a continued page, which
// repeats the numbers but not the headings, can be read against the section's start.
void kivReportCurator::drawHeadingNumbers(platform::gfx::Context& ctx) {
    using namespace reportpdf;
    double x = kLeft, tallest = 0;
    int64_t number = 0;
    const size_t n = std::min(report_->fields().size(), kMaxFields);
    for (size_t i = 0; i < n; ++i) {
        const double w = fieldWidths_[i];
        if (w <= 0) continue;
        ++number;
        const auto used = ctx.drawText(platform::format("%li", number), {x + kTextInset, top_, w, 20}, smallFont_,
                                       ctx.fillColor(), platform::gfx::TextAlignment::Center,
                                       platform::gfx::LineBreakMode::Clip);
        tallest = std::max(tallest, used.height);
        x += w + kGap;
    }
    top_ += tallest + kRowGap;
    kivObject::setStrokeColor(ctFrame, ctx);
    ctx.setLineWidth(2);
    strokeLine(ctx, kLeft, top_, reportWidth_ - kLeft, top_);
}

void kivReportCurator::closeSection(platform::gfx::Context& ctx) {
    using namespace reportpdf;
    // The separators take the stroke colour last set.
    ctx.setLineWidth(1);
    double x = kLeft;
    const size_t n = std::min(report_->fields().size(), kMaxFields);
    // The last field is left out because the frame forms its right edge. Widths 100 and 200 give
    // one separator, at 12 + 100 + 12 = 124.
    for (size_t i = 0; i + 1 < n; ++i) {
        if (fieldWidths_[i] <= 0) continue;
        x += fieldWidths_[i] + kGap;
        strokeLine(ctx, x, sectionTop_, x, top_);
    }
    const double right = reportWidth_ - kLeft;
    kivObject::setStrokeColor(ctFrame, ctx);
    ctx.setLineWidth(2);
    ctx.beginPath();
    ctx.moveTo(right, top_);
    ctx.lineTo(kLeft, top_);
    ctx.lineTo(kLeft, sectionTop_);
    ctx.lineTo(right, sectionTop_);
    ctx.closePath();
    ctx.stroke();
    // Matches the gap drawDiagramm adds to top_, which itself is not moved here.
    sectionTop_ = top_ + kSectionGap;
}

// The page number goes up first because the page line and the row hints read it. The scale
// precedes all drawing, so coordinates are report units again: with scale_ = 2 a length of 100
// takes 50 on the page.
void kivReportCurator::startNewPage(platform::gfx::PdfContext& ctx) {
    ++currentPage_;
    ctx.beginPage();
    ctx.scale(1 / scale_, 1 / scale_);
    kivObject::setFillColor(ctBaseFill, ctx);
    ctx.fillRect(platform::Rect{0, 0, pageSize_.width, pageSize_.height});
    kivObject::setFillColor(ctBaseText, ctx);
    kivObject::setStrokeColor(ctGrid, ctx);
    top_ = sectionTop_ = 12;
    const std::string line = platform::format(reportpdf::kPageLine, currentPage_,
                                              diagramm_->name().value_or(""), report_->name().value_or(""));
    const auto used = ctx.drawText(line, {18, top_, pageSize_.width - 36, 50}, platform::gfx::Font::systemFont(12),
                                   ctx.fillColor(), platform::gfx::TextAlignment::Left,
                                   platform::gfx::LineBreakMode::TruncateTail);
    top_ += used.height + reportpdf::kRowGap;
    // The continued box starts below the page line, which so stays outside the frame.
    sectionTop_ = top_;
}

// Pages count from 1. Once pages_ is set the placeholder is not used: a number out of range, or
// data that does not open, draws nothing.
void kivReportCurator::drawPage(int64_t page, platform::gfx::Context& ctx, double addScale) {
    if (pages_) {
        auto doc = platform::gfx::PdfDocument::fromData(*pages_);
        if (doc && page >= 1 && page <= doc->pageCount()) {
            const int index = static_cast<int>(page - 1);
            // A stored page 595 wide at scale_ = 2 stands for 1190 report units; with addScale =
            // 0.5 it is drawn 595 wide.
            const platform::Size size = doc->pageSize(index);
            // The stored page in points, scaled back into report units at the factor.
            doc->drawPage(index, ctx,
                          platform::Rect{0, 0, size.width * scale_ * addScale, size.height * scale_ * addScale});
        }
        return;
    }
    kivObject::setFillColor(ctBaseText, ctx);
    kivObject::setStrokeColor(ctFrame, ctx);
    const double w = pageSize_.width, h = pageSize_.height;
    ctx.drawText(platform::localized(isNeedCalculate() ? reportpdf::kPreparing : reportpdf::kReportEmpty),
                 {12, 32, w - 24, 70}, platform::gfx::Font::boldSystemFont(25), ctx.fillColor(),
                 platform::gfx::TextAlignment::Center);
    ctx.setLineWidth(1);
    ctx.strokeRect({12, 12, w - 24, h - 24});
    reportpdf::strokeLine(ctx, 12, 12, w - 12, h - 12);
    reportpdf::strokeLine(ctx, w - 12, 12, 12, h - 12);
}
