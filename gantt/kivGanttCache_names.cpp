// The header box and the names column: the box with the diagram's name (and, on printed pages
// after the first, the page number and count), row separators, one name cell per row of the
// page, the load sections' names, and the column's frame. A name cell is: expander (for a
// drill-down) or the object's icon, the list-number box, then the name, or on a cycle row the
// context and the name in two small lines.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "gantt/GanttRows.h"
#include "gantt/kivGanttCache.h"
#include "gantt/kivGanttCacheSection.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivIconView.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"

using platform::Rect;
using platform::gfx::Context;
using platform::gfx::Font;
using platform::gfx::LineBreakMode;
using platform::gfx::TextAlignment;

namespace ganttnames {

constexpr const char* kMainFlowKey = "Main flow";
// Icon codes of the name cell.
constexpr int64_t kExpandedIcon = 1, kCollapsedIcon = 3001, kListNumberIcon = 3002;

platform::gfx::Color styleColor(int32_t id) { return kivObject::getColor(id).color; }

}  // namespace ganttnames

// Draws one name cell in a row 30 high. Each indent level shifts the cell by 15, and x0 + wc is
// always the column's right edge: at width 320 and level 2, x0 is 42 and wc is 278. The text
// widths are cut so that both layouts end 9 before that edge.
void ganttDrawObjectName(kivObject& obj, Context& ctx, double width, double top, const kivGanttCacheItem& item) {
    using namespace ganttnames;
    const double indent = static_cast<double>(item.indentLevel()) * 15;
    const double x0 = indent + 12, wc = width - indent - 12;
    // Toning: one half-transparent stripe per colour of the object and its groups.
    auto delegate = AppDelegate_Base::sharedDelegate();
    if (delegate && delegate->isGanttNamesToning()) {
        // An empty list is skipped, which also keeps the stripe width from being divided by zero.
        // Two colours on a wc of 278 give stripes of 139 each.
        if (auto colors = obj.colorsArray(); colors && !colors->empty()) {
            const double stripe = wc / static_cast<double>(colors->size());
            ctx.setAlpha(0.5);
            for (size_t i = 0; i < colors->size(); ++i) {
                ctx.setFillColor((*colors)[i]);
                ctx.fillRect(Rect{x0 + stripe * static_cast<double>(i), top, stripe, 30});
            }
            // Back to opaque, or the icon and the text that follow would be drawn half transparent
            // too.
            ctx.setAlpha(1);
        }
    }
    ctx.setStrokeColor(styleColor(ctBase));
    const Rect icon{x0 + 5, top + 4, 22, 22};
    if (obj.haveDrillDown()) kivIconView::drawIcon(item.isExpanded() ? kExpandedIcon : kCollapsedIcon, ctx, icon);
    else obj.drawIcon(ctx, icon);
    // The box is drawn even for a list order of 0; only the number in it is left out.
    kivIconView::drawIcon(kListNumberIcon, ctx, Rect{x0 + 36, top + 4, 22, 22});
    const auto text = styleColor(ctBaseText);
    ctx.setFillColor(text);
    if (obj.listOrder() != 0)
        ctx.drawText(std::to_string(obj.listOrder()), Rect{x0 + 36, top + 8, 22, 18}, Font::systemFont(11), text,
                     TextAlignment::Center, LineBreakMode::Clip);
    const auto description = obj.description();
    // An ordinary row shows the name, or the description in italics if the name is missing or
    // empty. With neither, the text area stays blank.
    if (!item.isCycle()) {
        if (obj.name() && !obj.name()->empty())
            ctx.drawText(*obj.name(), Rect{x0 + 67, top + 4, wc - 76, 22}, Font::systemFont(17), text,
                         TextAlignment::Left, LineBreakMode::TruncateTail);
        else if (description && !description->empty())
            ctx.drawText(*description, Rect{x0 + 67, top + 5, wc - 76, 22}, Font::italicSystemFont(15), text,
                         TextAlignment::Left, LineBreakMode::TruncateTail);
        return;
    }
    // The cycle mark's circle spans x0 + 67 to x0 + 81: it starts where an ordinary name would and
    // leaves 7 before the two text lines at x0 + 88.
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.moveTo(x0 + 74, top + 15);
    ctx.addArc(x0 + 74, top + 16, 7, 3 * std::numbers::pi / 2, 5 * std::numbers::pi / 4, 0);
    ctx.stroke();
    // A cycle row without a context, or with an empty one, is labelled as the main flow.
    const std::string context = item.context() && !item.context()->empty()
                                    ? *item.context()
                                    : platform::localized(kMainFlowKey);
    // The context takes top + 2 to top + 16 and the line below it top + 16 to top + 29, so both
    // fit the row of 30 without overlapping.
    ctx.drawText(context, Rect{x0 + 88, top + 2, wc - 97, 14}, Font::boldSystemFont(12), text, TextAlignment::Left,
                 LineBreakMode::TruncateTail);
    if (obj.name() && !obj.name()->empty())
        ctx.drawText(*obj.name(), Rect{x0 + 88, top + 16, wc - 97, 13}, Font::systemFont(10), text,
                     TextAlignment::Left, LineBreakMode::TruncateTail);
    else if (description && !description->empty())
        ctx.drawText(*description, Rect{x0 + 88, top + 16, wc - 97, 13}, Font::italicSystemFont(9), text,
                     TextAlignment::Left, LineBreakMode::TruncateTail);
}

// Pages count from 0. Page 0 has no number cell; later pages give the strip from x = 12 to 37 to
// the page number and the page count.
void kivGanttCache::drawHeader(Context& ctx, int64_t page) {
    const double nw = namesWidth();
    ctx.save();
    ctx.setLineDash(0, {});
    if (page > 0) {
        ctx.setLineWidth(1);
        ctx.setStrokeColor(ganttnames::styleColor(ctGrid));
        ctx.beginPath();
        ctx.moveTo(37, 12);
        ctx.lineTo(37, 41.25);
        ctx.stroke();
    }
    ctx.setLineWidth(1.5);
    ctx.setStrokeColor(ganttnames::styleColor(ctFrame));
    ctx.beginPath();
    ctx.moveTo(12, 12);
    ctx.lineTo(12, 41.25);
    // The right side is inset by half the line width, so the outer edge of the 1.5 stroke falls
    // exactly on the column's width.
    ctx.lineTo(nw - 0.75, 41.25);
    ctx.lineTo(nw - 0.75, 12);
    ctx.closePath();
    ctx.stroke();
    const auto text = ganttnames::styleColor(ctBaseText);
    if (diagramm_ && diagramm_->name()) {
        // The name starts further right when there is a number cell, but ends 9 before the
        // column's edge either way: at nw = 320 it runs from 19 or from 44 to 311.
        const double left = page > 0 ? 44 : 19, width = page > 0 ? nw - 53 : nw - 28;
        ctx.drawText(*diagramm_->name(), Rect{left, 16, width, 22}, Font::boldSystemFont(17), text,
                     TextAlignment::Left, LineBreakMode::TruncateTail);
    }
    if (page > 0) {
        ctx.drawText(std::to_string(page + 1), Rect{15, 12, 20, 17}, Font::systemFont(14), text, TextAlignment::Left,
                     LineBreakMode::TruncateTail);
        ctx.drawText(std::to_string(totalPages()), Rect{12, 30, 25, 10}, Font::systemFont(9), text,
                     TextAlignment::Right, LineBreakMode::TruncateTail);
    }
    ctx.restore();
}

// Draws the names column in coordinates of the rows area, where y = 0 is the top of the page's
// first row. The band limits which separators and row cells are drawn, with a margin of one row on
// both sides. Meanwhile d tracks how far down the content reaches, for the frame at the end.
void kivGanttCache::drawNames(Context& ctx, int64_t page, double bandTop, double bandBottom) {
    const double nw = namesWidth();
    const double h = ganttDiagHeight() - ganttHeaderHeight() - 24;
    const int64_t pages = totalObjectPages(), r = onPage();
    const auto n = static_cast<int64_t>(ganttItems_.size());
    double d = h;
    ctx.save();
    ctx.setLineDash(0, {});
    if (page < pages) {
        // The last row page ends under its last row: 50 rows at 20 per page leave 10 on page 2, so
        // d is 300. A section below may still move it.
        if (page == pages - 1) d = contentHeightOnPage(page);
        ctx.setLineWidth(1);
        ctx.setStrokeColor(ganttnames::styleColor(ctGrid));
        ctx.beginPath();
        // Starts on a multiple of 30 at or above the band, so the lines match the row edges: a
        // band from 100 starts at 90. The minimum of 30 leaves out a line along the top.
        for (double y = std::max(30.0, std::floor(bandTop / 30) * 30); y <= d && y <= bandBottom + 30; y += 30) {
            ctx.moveTo(12, y);
            ctx.lineTo(nw, y);
        }
        ctx.stroke();
        // i is the row's place on the page and index its place in the whole list: at 20 rows per
        // page, page 2 starts at index 40. The second test stops a last page that is not full.
        for (int64_t i = 0, index = r * page; i < r && index < n; ++i, ++index) {
            const auto& item = ganttItems_[static_cast<size_t>(index)];
            const double top = static_cast<double>(i) * 30;
            // For a band from 100 to 200 the rows with tops from 60 to 210 are drawn. Rows without
            // an object keep their place but get no cell.
            if (!item->obj() || top + 30 <= bandTop - 30 || top >= bandBottom + 30) continue;
            ctx.save();
            ganttDrawName(*item->obj(), ctx, nw, static_cast<double>(i) * 30, *item);
            ctx.restore();
        }
    }
    // Sections are chained right after the last row, so the last row page can hold both rows and
    // sections.
    if (page >= pages - 1) {
        for (const auto& s : ganttSections_) {
            if (!s->isVisible() || page < s->startPage() || page > s->endPage()) continue;
            s->drawNames(ctx, page, bandTop, bandBottom);
            // The last visible section on the page decides the frame's bottom: its end position if
            // it ends here, the full height if it goes on to the next page.
            d = s->endPage() == page ? s->endPosition() : h;
        }
    }
    // The frame comes last because its bottom is known only after the sections, and so that it
    // lies over the separators' ends. It is left open at the top.
    ctx.setLineWidth(1.5);
    ctx.setStrokeColor(ganttnames::styleColor(ctFrame));
    ctx.beginPath();
    ctx.moveTo(12, 0);
    ctx.lineTo(12, d);
    ctx.lineTo(nw - 0.75, d);
    ctx.lineTo(nw - 0.75, 0);
    ctx.stroke();
    ctx.restore();
}
