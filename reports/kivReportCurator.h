#pragma once
// The report list of the process and the builder of one report over one diagram tree.
//
// The class keeps the process-wide list of report descriptions (loaded lazily from the
// settings row, saved by the application's saves) and the remembered last report, which
// follows the current report by identity: reordering or deleting reports never makes it
// point at another report.
//
// An instance builds its report: cell values (kivReportCurator_values.cpp), the row walk,
// filters, skip rules and measuring (kivReportCurator.cpp), PDF pages
// (kivReportCurator_pdf.cpp) and the CSV, XML and HTML texts (kivReportCurator_text.cpp).
// Every output walks the same rows:
//   - a diagram's objects in list order, each a row unless the filters or a skip rule
//     leave it out;
//   - after an object with a drill-down: a tree report walks it at the next level at once,
//     a Gantt tree report only when the object is expanded in the Gantt chart; the plain
//     report remembers it and walks it after the diagram's rows as a section of its own at
//     level 0; the diagram report never walks it.
// A preparation replaces widths, geometry, hints and pages as a whole; isNeedCalculate is
// YES while one is due or running and always NO when prepareReport returns.
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/foundation/text/Regex.h"
#include "platform/foundation/time/DateFormatter.h"
#include "platform/graphics/Font.h"
#include "reports/kivReportDescription.h"
#include "reports/kivReportObjectHint.h"

class kivDiagramm;
class kivObject;
class kivAssignment;
class kivAllocation;
class kivMaterialUsage;
class kivWorkResource;
class kivMaterialResource;
class kivLocation;
namespace platform::gfx {
class Context;
class PdfContext;
}  // namespace platform::gfx

class kivReportCurator {
public:
    // The platform's not-found index.
    static constexpr int64_t kNotFound = std::numeric_limits<int64_t>::max();
    // Room of the per-column tables: a report holds at most 31 fields.
    static constexpr size_t kMaxFields = 32;
    using ReportList = std::vector<std::shared_ptr<kivReportDescription>>;
    using Value = std::optional<std::string>;

    // ---- the report list (kivReportCurator_list.cpp) ----
    // The list, loaded on first use.
    static ReportList& reportsArray();
    // Reads the stored list; a missing or unreadable one gives the standard reports.
    static ReportList& loadReportsArray();
    static void addStandartReports();
    static void addStandartMrReport();
    static void setReportsNeedSave();
    // Writes the list when it or a report changed; the marks are cleared only once the
    // write succeeded (and come back when the save's transaction does not commit).
    static void saveReportsArray();
    static void releaseReportsArray();
    static int64_t lastReportNumb();
    static void setLastReportNumb(int64_t n);
    static std::shared_ptr<kivReportDescription> lastReportDecription();
    static void setLastReportDescNumb(const std::shared_ptr<kivReportDescription>& report);
    static void registerCodingClasses();

    // ---- an instance ----
    kivReportCurator();
    ReportList& reports() const { return reportsArray(); }

    const std::shared_ptr<kivDiagramm>& diagramm() const { return diagramm_; }
    void setDiagramm(const std::shared_ptr<kivDiagramm>& d);
    const std::shared_ptr<kivReportDescription>& report() const { return report_; }
    // Also remembers the report as the last one.
    void setReport(const std::shared_ptr<kivReportDescription>& r);
    void clearReport();
    // Removes the report from the list; the current report becomes none when it was it.
    void deleteReport(const std::shared_ptr<kivReportDescription>& r);
    // Builds the pages on the caller's thread; ends with isNeedCalculate NO.
    void prepareReport();
    // The title of the report's PDF and HTML documents: the diagram's name and the report's,
    // joined by a dash, or the one that is not empty.
    std::string documentTitle() const;

    // ---- cell values (kivReportCurator_values.cpp) ----
    Value field(const kivReportField& field, const std::shared_ptr<kivObject>& obj, int64_t indentLevel);
    Value dateString(const OptDate& date, int64_t format);
    Value timeString(double value, int32_t units, int64_t format);
    Value objectIdString(const std::shared_ptr<kivObject>& obj, int64_t format);
    Value assignmentString(kivAssignment& assignment, int64_t format);
    Value materialString(kivMaterialUsage& usage, int64_t format, int32_t fieldType);
    Value allcationString(kivAllocation& allocation, int64_t format);

    // ---- filters, skip rules and measuring (kivReportCurator.cpp) ----
    bool isSkipObject(const std::shared_ptr<kivObject>& obj);
    // The row's values in field order; none when the filters or a skip rule leave it out.
    std::optional<std::vector<Value>> rowValues(const std::shared_ptr<kivObject>& obj, int64_t indentLevel);
    // Whether the report walks an object's drill-down in place at the next level.
    bool isWalkedInPlace(const std::shared_ptr<kivObject>& obj) const;
    void calculateInitWidthHeading();
    void calculateInitWidthForDiagram(const std::shared_ptr<kivDiagramm>& d, int64_t indentLevel);
    void calculateInitWidthForObject(const std::shared_ptr<kivObject>& obj, int64_t indentLevel);
    // The preparation's fitting of the measured widths: merges a name column directly followed
    // by a description and shrinks wide ones while the table exceeds 1000; answers the total.
    double fitColumns(double total);
    // The page geometry for a table of that total: reportWidth, orientation, scale and the
    // report page size; answers the PDF page size in points.
    platform::Size setupPageGeometry(double total);
    void setFieldWidth(size_t column, double width) {
        if (column < kMaxFields) fieldWidths_[column] = width;
    }
    std::shared_ptr<kivObject> objectForLocation(const platform::Point& p, int64_t page) const {
        return kivReportObjectHint::objectFrom(hints_, p, page);
    }
    std::shared_ptr<kivReportObjectHint> hintForObject(const std::shared_ptr<kivObject>& obj) const {
        return kivReportObjectHint::hintFor(obj, hints_);
    }

    // ---- PDF pages (kivReportCurator_pdf.cpp) ----
    void drawReport(platform::gfx::PdfContext& ctx);
    void drawDiagramm(const std::shared_ptr<kivDiagramm>& d, int64_t indentLevel, platform::gfx::PdfContext& ctx);
    bool drawObject(const std::shared_ptr<kivObject>& obj, int64_t indentLevel, platform::gfx::PdfContext& ctx);
    void drawHeader(platform::gfx::Context& ctx, const std::shared_ptr<kivDiagramm>& d);
    void drawHeadingNumbers(platform::gfx::Context& ctx);
    void closeSection(platform::gfx::Context& ctx);
    void startNewPage(platform::gfx::PdfContext& ctx);
    // A stored page (from 1) drawn top-down at the factor, or the placeholder.
    void drawPage(int64_t page, platform::gfx::Context& ctx) { drawPage(page, ctx, 1); }
    void drawPage(int64_t page, platform::gfx::Context& ctx, double addScale);

    // ---- CSV, XML and HTML (kivReportCurator_text.cpp) ----
    // None without a report, a diagram or fields.
    std::optional<std::string> csvFormat();
    std::optional<std::string> xmlFormat();
    std::optional<std::string> htmlFormat();
    static std::string csvAddValue(const Value& value, const std::optional<std::string>& line);
    static std::string csvCloseLine(const std::optional<std::string>& line);
    std::string csvHeading();
    Value csvFromObject(const std::shared_ptr<kivObject>& obj, int64_t indentLevel);
    std::string csvFromDiagramm(const std::shared_ptr<kivDiagramm>& d, int64_t indentLevel);
    Value xmlFromObject(const std::shared_ptr<kivObject>& obj, int64_t indentLevel);
    std::string xmlFromDiagramm(const std::shared_ptr<kivDiagramm>& d, int64_t indentLevel);
    std::string htmlHeading();
    Value htmlFromObject(const std::shared_ptr<kivObject>& obj, int64_t indentLevel);
    std::string htmlFromDiagramm(const std::shared_ptr<kivDiagramm>& d, int64_t indentLevel);

    // ---- accessors ----
    const std::array<double, kMaxFields>& fieldWidths() const { return fieldWidths_; }
    double reportWidth() const { return reportWidth_; }
    platform::Size pageSize() const { return pageSize_; }
    bool isPortrait() const { return isPortrait_; }
    double scale() const { return scale_; }
    int64_t totalPages() const { return totalPages_; }
    const std::optional<std::vector<uint8_t>>& pages() const { return pages_; }
    const kivReportObjectHint::List& hints() const { return hints_; }
    bool isNeedCalculate() const { return isNeedCalculate_.load(); }
    void setIsNeedCalculate(bool v) { isNeedCalculate_ = v; }
    const platform::gfx::Font& fieldsFont() const { return fieldsFont_; }
    const platform::gfx::Font& headerFont() const { return headerFont_; }
    const platform::gfx::Font& smallFont() const { return smallFont_; }
    platform::DateFormatter& dateFormatter() { return dateFormatter_; }
    const std::optional<std::string>& searchString() const { return searchString_; }
    // Also compiles the pattern the name filter searches with.
    void setSearchString(const std::optional<std::string>& s);
    const std::shared_ptr<kivWorkResource>& searchResource() const { return searchResource_; }
    void setSearchResource(const std::shared_ptr<kivWorkResource>& r) { searchResource_ = r; }
    const std::shared_ptr<kivMaterialResource>& searchMtResource() const { return searchMtResource_; }
    void setSearchMtResource(const std::shared_ptr<kivMaterialResource>& r) { searchMtResource_ = r; }
    const std::shared_ptr<kivLocation>& searchLocation() const { return searchLocation_; }
    void setSearchLocation(const std::shared_ptr<kivLocation>& l) { searchLocation_ = l; }
    int32_t filterObjectState() const { return filterObjectState_; }
    void setFilterObjectState(int32_t s) { filterObjectState_ = s; }

private:
    bool haveFields() const { return report_ && !report_->fields().empty(); }
    void raiseNeedCalculate();
    // Widens a column to a value's wrapped width.
    void widenColumn(size_t column, const std::string& text, int32_t fieldType);

    std::shared_ptr<kivDiagramm> diagramm_;
    std::shared_ptr<kivReportDescription> report_;
    std::array<double, kMaxFields> fieldWidths_{};
    double reportWidth_ = 320;
    platform::Size pageSize_{320, 320};
    double scale_ = 1;
    bool isPortrait_ = true;
    std::optional<std::vector<uint8_t>> pages_;
    int64_t totalPages_ = 1;
    kivReportObjectHint::List hints_;
    std::atomic<bool> isNeedCalculate_{false};
    platform::DateFormatter dateFormatter_;
    platform::gfx::Font fieldsFont_;
    platform::gfx::Font headerFont_;
    platform::gfx::Font smallFont_;
    std::optional<std::string> searchString_;
    std::optional<platform::Regex> searchPattern_;
    std::shared_ptr<kivWorkResource> searchResource_;
    std::shared_ptr<kivMaterialResource> searchMtResource_;
    std::shared_ptr<kivLocation> searchLocation_;
    int32_t filterObjectState_ = 0;

    // Drawing state of a preparation.
    int64_t currentPage_ = 1;
    double top_ = 12;
    double sectionTop_ = 12;
    bool isNeedTop_ = false;
};
