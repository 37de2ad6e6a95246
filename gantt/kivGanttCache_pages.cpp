// Pages of the Gantt chart as far as the rows and the graph need them: rows per page, row
// pages, the sections chained after the last row, the names column's width, and the graph of
// a page (grid, then the link arrows of every row, then the page's bars with their labels, so
// bars and labels lie over the arrows).
//
// On the screen the page height is 0: all rows form one page. In print row r lies on page
// r ÷ onPage at y = (r − page × onPage) × 30 of the rows area.
//
// A link's arrows reach the pages from its first end's row to its last end's and no other
// (GanttRows.h, ganttArrowRows). The PDF, which draws every page whole, sorts the arrows by
// those pages once (indexArrowsByPage), so that a page costs what it shows; a page drawn
// without that index walks every row's links and lets the arrows that miss it draw nothing.
#include <algorithm>
#include <cmath>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "gantt/GanttRows.h"
#include "gantt/kivGanttCache.h"
#include "gantt/kivGanttCacheSection.h"
#include "objects/ColorIdentifiers.h"
#include "platform/graphics/Context.h"

using platform::Rect;
using platform::gfx::Context;

int64_t kivGanttCache::onPage() const {
    const auto n = static_cast<int64_t>(ganttItems_.size());
    if (pageSize_.height == 0) return n;
    const double rows = std::trunc((pageSize_.height - 24 - ganttHeaderHeight()) / 30);
    return rows > 0 ? static_cast<int64_t>(rows) : 0;
}

int64_t kivGanttCache::totalObjectPages() const {
    const auto n = static_cast<int64_t>(ganttItems_.size());
    const int64_t r = onPage();
    const int64_t q = r == 0 ? 1 : n / r;
    return q * r < n ? q + 1 : q;
}

int64_t kivGanttCache::totalPages() const {
    if (ganttSections_.empty()) return totalObjectPages();
    return ganttSections_.back()->endPage() + 1;
}

void kivGanttCache::reloadSections() {
    auto delegate = AppDelegate_Base::sharedDelegate();
    for (const auto& s : ganttSections_) {
        s->clear();
        bool on = true;
        if (delegate) {
            switch (s->sectionType()) {
                case kivGanttCacheAdditionalSection::kWorkResources: on = delegate->isGanttWRSection(); break;
                case kivGanttCacheAdditionalSection::kMaterialResources: on = delegate->isGanttMRSection(); break;
                default: on = delegate->isGanttLocationSection(); break;
            }
        }
        if (on) s->loadDiagram(diagramm_);
    }
    layoutSections();
}

void kivGanttCache::layoutSections() {
    const auto n = static_cast<int64_t>(ganttItems_.size());
    const int64_t pages = totalObjectPages();
    const int64_t r = onPage();
    int64_t page = std::max<int64_t>(pages - 1, 0);
    double y = pageSize_.height != 0 ? static_cast<double>(n - r * page) * 30 : static_cast<double>(n) * 30;
    for (const auto& s : ganttSections_) {
        s->setStartPage(page);
        s->setStartPosition(y);
        s->layout();
        page = s->endPage();
        y = s->endPosition();
    }
}

double kivGanttCache::namesWidth() const {
    const double w = pageSize_.width;
    if (!diagramm_) return w * 0.4;
    double f = isPortrait_ ? diagramm_->ganttPortraitNamesWidth() : diagramm_->ganttLandscapeNamesWidth();
    if (f == 0) f = 0.4;
    if (w <= 320) return w;
    const double m = std::round(w * f);
    if (w <= 570 && m < 284) return 284;
    if (w > 570 && m < 320) return 320;
    return m;
}

double kivGanttCache::contentHeightOnPage(int64_t page) const {
    const double h = ganttDiagHeight() - ganttHeaderHeight() - 24;
    const auto n = static_cast<int64_t>(ganttItems_.size());
    const int64_t r = onPage();
    if (page != totalObjectPages() - 1) return h;
    return static_cast<double>(r < n ? n - r * page : n) * 30;
}

template <class F>
void kivGanttCache::forEachRowLink(F&& f) const {
    for (size_t index = 0; index < ganttItems_.size(); ++index) {
        const auto& item = ganttItems_[index];
        const auto& obj = item->obj();
        if (!obj || (!obj->realTiming() && !obj->planTiming())) continue;
        auto holder = obj->diagramm();
        if (!holder) continue;
        for (const auto& link : holder->linksFrom(obj.get())) f(index, *item, link);
    }
}

void kivGanttCache::indexArrowsByPage() {
    rowLinks_.clear();
    arrowsByPage_.clear();
    const int64_t r = onPage();
    arrowsByPage_.resize(static_cast<size_t>(std::max<int64_t>(totalObjectPages(), 0)));
    // A row's page as positionOnPage places it; the arrows of a link draw on the pages from
    // its first end's to its last end's and nowhere else.
    auto pageOf = [r](int64_t row) { return r == 0 ? 0 : row / r; };
    forEachRowLink([&](size_t index, const kivGanttCacheItem& item, const std::shared_ptr<kivLink>& link) {
        const GanttArrowRows ends = ganttArrowRows(*link, *this, item.context());
        if (ends.from < 0 || ends.to < 0) return;
        const auto first = static_cast<size_t>(pageOf(std::min(ends.from, ends.to)));
        const auto last = std::min(static_cast<size_t>(pageOf(std::max(ends.from, ends.to))), arrowsByPage_.size() - 1);
        for (size_t p = first; p <= last; ++p) arrowsByPage_[p].push_back(static_cast<uint32_t>(rowLinks_.size()));
        rowLinks_.push_back({index, link});
    });
    arrowsPerPage_ = r;
}

void kivGanttCache::drawGraph(Context& ctx, int64_t page, double bandTop, double bandBottom) {
    // A row, or an arrow's span of rows, is drawn when it comes within a row of the band.
    auto inBand = [bandTop, bandBottom](double top, double bottom) {
        return bottom > bandTop - 30 && top < bandBottom + 30;
    };
    const double l = scaleWidth_ - 12;
    const double h = ganttDiagHeight() - ganttHeaderHeight() - 24;
    const int64_t pages = totalObjectPages();
    const int64_t r = onPage();
    skipDates_.clear();

    double d = contentHeightOnPage(page);
    auto sectionsOn = [&](double current) {
        if (page < pages - 1) return current;
        for (const auto& s : ganttSections_) {
            if (!s->isVisible() || page < s->startPage() || page > s->endPage()) continue;
            current = s->endPage() == page ? s->endPosition() : h;
        }
        return current;
    };
    d = sectionsOn(d);
    drawGraphScale(ctx, page, d);

    if (page < pages) {
        ctx.save();
        ctx.clipToRect(Rect{0, 0, l, h});
        const double rowsHeight = contentHeightOnPage(page);
        kivObject::setStrokeColor(ctGrid, ctx);
        ctx.setLineWidth(1);
        ctx.setLineDash(0, {});
        // One path for all the row lines: they never touch, so one stroke looks the same as one
        // each, and a PDF page writes one operation instead of one (clipped) per row.
        ctx.beginPath();
        bool rowLines = false;
        for (double y = std::max(30.0, std::floor(bandTop / 30) * 30); y <= rowsHeight && y <= bandBottom + 30; y += 30) {
            ctx.moveTo(0, y);
            ctx.lineTo(scaleWidth_, y);
            rowLines = true;
        }
        if (rowLines) ctx.stroke();
        // Every row's arrows: an arrow may cross this page although neither end is on it.
        const double pageTop = static_cast<double>(r * page) * 30;
        const bool wholePage = bandTop <= 0 && bandBottom >= rowsHeight;
        if (wholePage && arrowsPerPage_ == r && static_cast<size_t>(page) < arrowsByPage_.size()) {
            for (uint32_t a : arrowsByPage_[static_cast<size_t>(page)]) {
                const RowLink& each = rowLinks_[a];
                ganttDrawTiming(*each.link, ctx, *this, page, ganttItems_[each.row]->context());
            }
        } else {
            forEachRowLink([&](size_t index, const kivGanttCacheItem& item, const std::shared_ptr<kivLink>& link) {
                if (!wholePage) {
                    // The arrow runs between this row and the target's rows.
                    const double from = static_cast<double>(index) * 30 - pageTop;
                    double top = from, bottom = from + 30;
                    if (const auto* targets = link->to() ? rowsOf(link->to().get()) : nullptr) {
                        for (int64_t j : *targets) {
                            top = std::min(top, static_cast<double>(j) * 30 - pageTop);
                            bottom = std::max(bottom, static_cast<double>(j) * 30 - pageTop + 30);
                        }
                    }
                    if (!inBand(top, bottom)) return;
                }
                ganttDrawTiming(*link, ctx, *this, page, item.context());
            });
        }
        const auto n = static_cast<int64_t>(ganttItems_.size());
        const int64_t first = r * page;
        const int64_t count = pageSize_.height == 0 ? n : r;
        for (int64_t i = 0; i < count && first + i < n; ++i) {
            const auto& item = ganttItems_[static_cast<size_t>(first + i)];
            if (!inBand(static_cast<double>(i) * 30, static_cast<double>(i) * 30 + 30)) continue;
            if (item->obj()) ganttDrawTiming(*item->obj(), ctx, *this, static_cast<double>(i) * 30, item->context());
        }
        ctx.restore();
    }
    if (page >= pages - 1) {
        for (const auto& s : ganttSections_) {
            if (s->isVisible() && page >= s->startPage() && page <= s->endPage()) s->drawGraph(ctx, page, bandTop, bandBottom);
        }
        d = sectionsOn(d);
    }
    kivObject::setStrokeColor(ctFrame, ctx);
    ctx.setLineWidth(1.5);
    ctx.beginPath();
    ctx.moveTo(l, 0);
    ctx.lineTo(l, d);
    ctx.lineTo(0, d);
    ctx.stroke();
    skipDates_.clear();
}
