#pragma once
// Time buffer (302): a reserve of time in a critical-chain plan. The analysis sizes it
// (expectedTime, work seconds); planning gives it its date (objectDate, the planned end of
// its consumption); while the work before it runs, the buffer measures how much of the
// reserve is used up.
//
// Invariant: the fever-chart series is a cache of the buffer's timings; every change of them
// drops it, and the next request builds it again.
#include <memory>

#include "core/kivObject.h"

class kivFeverChartData;

class kivTimeBuffer : public kivObject {
public:
    // Its rows of the type table and its archive name (core/ObjectTypes.h).
    static void registerType();
    std::string codingClassName() const override { return "kivTimeBuffer"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;

    // A fresh buffer takes the default unit and one day of work; unit 0 never clears a unit.
    void setTimeUnitType(int32_t unit) override;
    // A buffer adds nothing to the length of a chain while the chain is searched.
    double expectedTimeRP() override { return 0; }
    double expectedTimeRPT() override { return 0; }
    // A buffer takes no work resources, no touch on a timing box and has no content box.
    void addAssignment(const std::shared_ptr<kivAssignment>&) override {}
    bool isTimingPress(const platform::Point&) override { return false; }
    bool isTimingPress(const platform::Point&, const platform::Rect&) override { return false; }
    platform::Rect contentRectFor(const platform::Rect&) override { return platform::Rect{}; }
    platform::Rect descriptionRect() override { return platform::Rect{}; }

    // ---- what is left of the buffer ----
    // Remaining buffer in work seconds (negative: overdrawn), in the buffer's own context or
    // in the given one.
    double bufferRest();
    double bufferRest(const OptString& context);
    // The share still left: 1 untouched, 0 used up, below 0 overdrawn.
    float useLevel();
    float useLevel(const OptString& context);
    std::string bufferRestString();
    // The colour identifier of a use level: alert, warning or plain text.
    static int32_t useLevelColorID(float level);
    // A use level as a whole percentage ("85%").
    static std::string useLevelText(float level);

    // ---- runs ----
    using kivObject::setStartDate;
    using kivObject::setEndDate;
    void runWithPort(int64_t port, const OptDate& date, int32_t mode, const OptString& context) override;
    void setStartDate(const OptDate& date, bool check, int32_t mode, const OptString& context) override;
    void setEndDate(const OptDate& date) override;
    void deleteTiming(const std::shared_ptr<kivTiming>& t) override;
    void processCompletedInMode(int32_t mode, const OptString& context) override;
    void processRollbackInMode(int32_t mode, const OptString& context) override;

    // ---- drawing (scheduling/kivTimeBuffer_drawing.cpp) ----
    using kivObject::draw;
    using kivObject::drawPreview;
    void draw(platform::gfx::Context& ctx, const platform::Rect& r) override;
    void drawPreview(platform::gfx::Context& ctx, const platform::Point& at, double scale,
                     const platform::Point& shift) override;
    void drawIcon(platform::gfx::Context& ctx, const platform::Rect& r) override;
    void drawContent(platform::gfx::Context& ctx, const platform::Rect& r) override;
    // The consumption bar with its marker.
    void drawTiming(platform::gfx::Context& ctx, const platform::Rect& r) override;

    // ---- fever chart series (scheduling/analysis/kivTimeBuffer_fever.cpp) ----
    void buildFeverChartData();
    void buildFeverChartData(const OptString& context);
    std::shared_ptr<kivFeverChartData> feverChartData();
    bool isHaveFeverDataToDraw();
    void clearFeverData() { feverChartData_.reset(); }
    // Replaces the cache (a series made elsewhere, such as a copy's).
    void setFeverChartData(const std::shared_ptr<kivFeverChartData>& data) { feverChartData_ = data; }
    // The cache as it stands, without building it.
    const std::shared_ptr<kivFeverChartData>& cachedFeverChartData() const { return feverChartData_; }

private:
    std::shared_ptr<kivFeverChartData> feverChartData_;
};
