// The builder's own state, its filters and skip rules, the measuring of columns and the
// preparation that fixes page size and scale and renders the pages.
//
// Geometry (report units): a column is its text width plus 12; the table is the sum of its
// columns plus 24. Above 1000 units a name column directly followed by a description merges
// the two (the description drawn under the name, its width -1), and what is still too wide
// is taken from name and description columns above 200, in proportion to their excess.
// A table wider than 1.5 page widths is printed landscape; the scale is never below 1.
#include <algorithm>

#include "core/AppDelegate_Base.h"
#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivMaterialUsage.h"
#include "execution/kivTiming.h"
#include "platform/foundation/text/Regex.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/Text.h"
#include "reports/kivReportCurator.h"

namespace reportcurator {

// Added once per column when prepareReport sums the widths, so columns of 40, 200 and 300 make a
// table of 576. A column with no measured text still takes its 12 units.
constexpr double kColumnGap = 12;
constexpr double kTableMargin = 24;
constexpr double kMaxTableWidth = 1000;
constexpr double kNarrowColumn = 200;
constexpr double kMinPageWidth = 768;
constexpr double kLandscapeFactor = 1.5;
constexpr platform::Size kMeasureBox{1000, 1000};
// Between the diagram's and the report's name in the documents' title.
constexpr const char* kTitleJoin = " — ";

// Run-state filters (`filterObjectState`).
enum ObjectStateFilter : int32_t {
    // The states overlap: an object with a running real timing and a plan timing passes both
    // Running and Planned. Idle is the one that excludes both timings.
    StateFilterAll = 0,
    StateFilterRunning = 1,  // a real timing without an end
    StateFilterPlanned = 2,  // a plan timing
    StateFilterDone = 3,     // a real timing with an end
    StateFilterIdle = 4,     // neither a real nor a plan timing
    StateFilterStopped = 5,  // a stopped real timing
};

// Works from the real and plan timings alone. Either may be null, so the end and the stop mark are
// read after the null test. An unknown filter value passes everything, just like StateFilterAll.
bool passesState(const kivObject& o, int32_t filter) {
    const auto& real = o.realTiming();
    switch (filter) {
        case StateFilterRunning: return real && !real->end();
        case StateFilterPlanned: return o.planTiming() != nullptr;
        case StateFilterDone: return real && real->end();
        case StateFilterIdle: return !real && !o.planTiming();
        case StateFilterStopped: return real && real->isStopped();
        default: return true;
    }
}

}  // namespace reportcurator

kivReportCurator::kivReportCurator()
    : fieldsFont_(platform::gfx::Font::systemFont(15)),
      headerFont_(platform::gfx::Font::boldSystemFont(15)),
      smallFont_(platform::gfx::Font::systemFont(12)) {
    hints_.reserve(100);
    // Asking for the last report loads the process-wide list if needed. The fallback to the first
    // report goes straight into report_, not through setReport, so merely creating a curator does
    // not change the remembered last report. With an empty list the curator starts without a
    // report.
    report_ = lastReportDecription();
    if (!report_ && !reports().empty()) report_ = reports().front();
}

// Raises the mark but does not lower it: without a diagram or fields an earlier mark stays until
// prepareReport or setIsNeedCalculate clears it.
void kivReportCurator::raiseNeedCalculate() {
    if (diagramm_ && haveFields()) isNeedCalculate_ = true;
}

void kivReportCurator::setDiagramm(const std::shared_ptr<kivDiagramm>& d) {
    diagramm_ = d;
    raiseNeedCalculate();
}

// A report that is not in the list can still be built here, but setLastReportDescNumb then
// remembers none.
void kivReportCurator::setReport(const std::shared_ptr<kivReportDescription>& r) {
    report_ = r;
    setLastReportDescNumb(r);
    raiseNeedCalculate();
}

// Puts back the same 320-unit empty page that the member initialisers give. Hints and pages go
// together, because a hint describes a place on a page that no longer exists.
void kivReportCurator::clearReport() {
    fieldWidths_.fill(0);
    pageSize_ = {320, 320};
    hints_.clear();
    reportWidth_ = 320;
    isPortrait_ = true;
    totalPages_ = 1;
    scale_ = 1;
    pages_.reset();
}

void kivReportCurator::deleteReport(const std::shared_ptr<kivReportDescription>& r) {
    auto& list = reports();
    // Must be asked before the erase: the last report is found by its position in the list, so
    // after the removal it would already come back as null.
    const bool wasLast = lastReportDecription() == r;
    list.erase(std::remove(list.begin(), list.end(), r), list.end());
    setReportsNeedSave();
    if (wasLast) setLastReportDescNumb(nullptr);
    if (report_ == r) report_.reset();
}

// ---- filters and skip rules ----

void kivReportCurator::setSearchString(const std::optional<std::string>& s) {
    searchString_ = s;
    // An invalid pattern finds nothing in names; the description is still searched.
    searchPattern_.reset();
    // An empty string compiles no pattern, and isSkipObject treats it like no search at all.
    if (s && !s->empty()) searchPattern_ = platform::Regex::make(*s, platform::RegexOptions{.caseInsensitive = true});
}

// The filters combine with "and": an object must pass the state, the search text, both resources
// and the location, where set. A null object counts as skipped, so rowValues and the measuring may
// pass one in.
bool kivReportCurator::isSkipObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return true;
    if (!reportcurator::passesState(*obj, filterObjectState_)) return true;
    if (searchString_ && !searchString_->empty()) {
        const bool inName = searchPattern_ && obj->name() && searchPattern_->contains(*obj->name());
        const auto description = obj->description();
        // The name is matched as a case-insensitive pattern, the description as plain
        // case-sensitive text. Searching "a.c" finds the name "ABC", but a description must
        // contain "a.c" literally.
        const bool inDescription = description && description->find(*searchString_) != std::string::npos;
        if (!inName && !inDescription) return true;
    }
    if (searchResource_) {
        const auto& list = obj->assignments();
        // Resources are compared by identity, not by name. An object without an assignment list
        // cannot match and is left out.
        if (!list || std::none_of(list->begin(), list->end(),
                                  [this](const auto& a) { return a->resource() == searchResource_; }))
            return true;
    }
    if (searchMtResource_) {
        const auto& list = obj->materialUsages();
        if (!list || std::none_of(list->begin(), list->end(),
                                  [this](const auto& u) { return u->resource() == searchMtResource_; }))
            return true;
    }
    if (searchLocation_) {
        auto first = obj->allocation();
        const auto& second = obj->destinationAllocation();
        // Either end is enough: an object allocated at one place with a destination at another is
        // found under both locations.
        const bool here = (first && first->location() == searchLocation_) ||
                          (second && second->location() == searchLocation_);
        if (!here) return true;
    }
    return false;
}

std::optional<std::vector<kivReportCurator::Value>> kivReportCurator::rowValues(const std::shared_ptr<kivObject>& obj,
                                                                              int64_t indentLevel) {
    if (!report_ || isSkipObject(obj)) return std::nullopt;
    std::vector<Value> values;
    values.reserve(report_->fields().size());
    for (const auto& f : report_->fields()) {
        Value v = field(*f, obj, indentLevel);
        // One field is enough to drop the whole row. An empty optional is what counts as empty
        // here; a present value that is an empty string counts as present.
        if ((!v && f->isSkipRowWhenEmpty()) || (v && f->isSkipRowWhenPresent())) return std::nullopt;
        values.push_back(std::move(v));
    }
    return values;
}

// Expects a non-null object, unlike isSkipObject. False covers two cases, a plain report that
// walks the drill-down later as its own section and one that does not walk it at all, so callers
// must look at the structure type to tell them apart.
bool kivReportCurator::isWalkedInPlace(const std::shared_ptr<kivObject>& obj) const {
    if (!report_ || !obj->haveDrillDown()) return false;
    switch (report_->structType()) {
        case ReportStructTree: return true;
        case ReportStructGanttTree: return obj->isExpandedInGantt();
        default: return false;
    }
}

// ---- measuring ----

void kivReportCurator::widenColumn(size_t column, const std::string& text, int32_t fieldType) {
    // The bound lets callers pass any field index; a field past the column tables is simply not
    // measured.
    if (column >= kMaxFields) return;
    // Descriptions are measured in the smaller font; measuring them in the normal one would give a
    // wider column.
    const auto& font = fieldType == ReportFieldDescription ? smallFont_ : fieldsFont_;
    const double w = platform::gfx::measureText(text, font, reportcurator::kMeasureBox).width;
    fieldWidths_[column] = std::max(fieldWidths_[column], w);
}

void kivReportCurator::calculateInitWidthHeading() {
    if (!report_) return;
    const auto& fields = report_->fields();
    for (size_t i = 0; i < fields.size() && i < kMaxFields; ++i) {
        // A row with a value in this field is left out, so the column holds no text in the rows
        // that remain. Its heading is not measured either, and the width stays 0.
        if (fields[i]->isSkipRowWhenPresent()) continue;
        const std::string heading = kivReportField::fieldNameForType(fields[i]->fieldType(), kivReportField::kNameHeading);
        const double w = platform::gfx::measureText(heading, headerFont_, reportcurator::kMeasureBox).width;
        fieldWidths_[i] = std::max(fieldWidths_[i], w);
    }
}

// Recurses through the drill-downs and keeps the largest width per column. Since only maxima are
// taken, the order of visits does not affect the result.
void kivReportCurator::calculateInitWidthForDiagram(const std::shared_ptr<kivDiagramm>& d, int64_t indentLevel) {
    if (!d || !report_) return;
    // A copy: loading a drill-down may touch the diagram cache, never this list, but the
    // walk must not depend on that.
    const kivDiagramm::ObjectList objects = d->kivObjects().toVector();
    for (const auto& o : objects) {
        calculateInitWidthForObject(o, indentLevel);
        // Reached even when the object itself was filtered out, so its drill-down can still
        // contribute rows and widths.
        if (!o->haveDrillDown()) continue;
        if (isWalkedInPlace(o)) {
            calculateInitWidthForDiagram(o->drillDown(), indentLevel + 1);
        } else if (report_->structType() == ReportStructPlain) {
            // The level is passed on unchanged. prepareReport starts at 0, so all sections of a
            // plain report are measured at level 0. Walking them at once instead of after the
            // diagram's rows makes no difference to a maximum.
            calculateInitWidthForDiagram(o->drillDown(), indentLevel);
        }
    }
}

void kivReportCurator::calculateInitWidthForObject(const std::shared_ptr<kivObject>& obj, int64_t indentLevel) {
    if (!report_ || isSkipObject(obj)) return;
    const auto& fields = report_->fields();
    // Runs over all fields, also those beyond the column tables, because their skip rules still
    // decide about the row; widenColumn ignores the surplus columns.
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto& f = *fields[i];
        Value v = field(f, obj, indentLevel);
        if ((!v && f.isSkipRowWhenEmpty()) || (v && f.isSkipRowWhenPresent())) return;
        if (v) widenColumn(i, *v, f.fieldType());
    }
}

// Expects a total that already includes the gap of each column and keeps it in step with
// fieldWidths_. Callers need a report, since its fields are read without a check.
double kivReportCurator::fitColumns(double total) {
    const auto& fields = report_->fields();
    const size_t n = std::min(fields.size(), kMaxFields);
    auto indexOf = [&](int32_t type) -> std::optional<size_t> {
        for (size_t i = 0; i < n; ++i)
            if (fields[i]->fieldType() == type) return i;
        return std::nullopt;
    };
    const auto name = indexOf(ReportFieldName);
    const auto description = indexOf(ReportFieldDescription);
    if (total > reportcurator::kMaxTableWidth && name && description && *description == *name + 1) {
        double& nw = fieldWidths_[*name];
        double& dw = fieldWidths_[*description];
        const double wider = std::max(nw, dw);
        // Both columns leave the total with their gaps and one column with one gap returns. With
        // name 300, description 500 and total 1300 this gives 1300 - 824 + 512 = 988, so no
        // shrinking follows.
        total = total - (nw + dw + 2 * reportcurator::kColumnGap) + (wider + reportcurator::kColumnGap);
        nw = wider;
        dw = -1;
    }
    // Tested again because the merge may already have been enough. After a merge the description's
    // width of -1 has no excess, so the name column carries the whole cut.
    if (total > reportcurator::kMaxTableWidth) {
        auto excess = [&](const std::optional<size_t>& i) {
            return i && fieldWidths_[*i] > reportcurator::kNarrowColumn ? fieldWidths_[*i] - reportcurator::kNarrowColumn
                                                                       : 0.0;
        };
        const double en = excess(name), ed = excess(description);
        const double s = en + ed;
        if (s > 0) {
            // Limited to the excess, so neither column falls below 200 and the table may stay
            // wider than 1000. With name 500, description 300 and total 1200 the excesses are 300
            // and 100, the cut is 200, and the columns lose 150 and 50.
            const double cut = std::min(s, total - reportcurator::kMaxTableWidth);
            const double ln = en * cut / s, ld = ed * cut / s;
            if (name) fieldWidths_[*name] -= ln;
            if (description) fieldWidths_[*description] -= ld;
            total -= ln + ld;
        }
    }
    return total;
}

platform::Size kivReportCurator::setupPageGeometry(double total) {
    reportWidth_ = total + reportcurator::kTableMargin;
    // The minimum applies before the orientation is chosen: on paper 500 wide even a tiny table
    // counts as 768, which exceeds 750, and goes landscape.
    const double w = std::max(reportWidth_, reportcurator::kMinPageWidth);
    auto delegate = AppDelegate_Base::sharedDelegate();
    const platform::Size paper = delegate ? delegate->pageSize() : AppDelegate_Base::pageSizeForFormat(0);
    if (w > reportcurator::kLandscapeFactor * paper.width) {
        isPortrait_ = false;
        // Landscape swaps the paper's sides, so the table is fitted to its height. For paper 600 x
        // 800 and a total of 1000, w is 1024, the scale 1.28 and the report page 1024 x 768; the
        // PDF page stays 800 x 600.
        scale_ = std::max(w / paper.height, 1.0);
        pageSize_ = {w, paper.width * scale_};
        return {paper.height, paper.width};
    }
    isPortrait_ = true;
    scale_ = std::max(w / paper.width, 1.0);
    pageSize_ = {w, paper.height * scale_};
    return paper;
}

std::string kivReportCurator::documentTitle() const {
    const std::string diagram = diagramm_ ? diagramm_->name().value_or("") : std::string();
    const std::string report = report_ ? report_->name().value_or("") : std::string();
    if (diagram.empty() || report.empty()) return diagram + report;
    return diagram + reportcurator::kTitleJoin + report;
}

// The order matters: clear the old result, measure, fit the columns, derive the page geometry from
// the fitted total, then draw. Drawing before the fit would use widths that do not match the page
// size.
void kivReportCurator::prepareReport() {
    clearReport();
    if (!diagramm_ || !haveFields()) {
        isNeedCalculate_ = false;
        return;
    }
    fieldWidths_.fill(0);
    calculateInitWidthHeading();
    calculateInitWidthForDiagram(diagramm_, 0);

    double total = 0;
    const size_t n = std::min(report_->fields().size(), kMaxFields);
    for (size_t i = 0; i < n; ++i) total += fieldWidths_[i] + reportcurator::kColumnGap;
    total = fitColumns(total);

    const platform::Size pdfPage = setupPageGeometry(total);
    auto delegate = AppDelegate_Base::sharedDelegate();
    platform::gfx::PdfContext ctx(platform::Rect{0, 0, pdfPage.width, pdfPage.height});
    ctx.setTitle(documentTitle());
    ctx.beginPage();
    // Lets the drawing work in report units: a page of pageSize_ shrinks by the scale onto the PDF
    // page.
    ctx.scale(1 / scale_, 1 / scale_);
    drawReport(ctx);
    // Adds an empty second page when the report has one page and the application asks for it;
    // totalPages_ is not raised for it.
    if (totalPages_ == 1 && delegate && delegate->isAddSecondPage()) ctx.beginPage();
    pages_ = ctx.finish();
    isNeedCalculate_ = false;
}
