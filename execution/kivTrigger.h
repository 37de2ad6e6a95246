#pragma once
// Trigger (400): holds the objects behind it back until it fires; altCount is its kind.
//
// A trigger's timing in a context is either waiting (progress 0) or fired (progress 1, its end
// at the fire date). The checks fire it or take the firing back; a stopped timing is never
// touched. Date and delay triggers that may still fire in real mode sit with the trigger watch.
#include "core/kivObject.h"

class kivTrigger : public kivObject {
public:
    // Its rows of the type table and its archive name (core/ObjectTypes.h).
    static void registerType();
    std::string codingClassName() const override { return "kivTrigger"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    void completeTransform() override { altCount_ = TriggerTypeManual; }

    // ---- kind ----
    static std::string typeDescription(int64_t type);
    std::string typeDescription() { return typeDescription(triggerType()); }
    int64_t triggerType() { return static_cast<int64_t>(altCount()); }
    void setTriggerType(int64_t type);
    // The watched port of a port trigger; 0 for the other kinds.
    int64_t activePort();
    void setActivePort(int64_t port);

    // ---- firing ----
    // When the trigger fires in the timing of that mode and context; none when it cannot.
    OptDate fireDate(int32_t mode, const OptString& context);
    void checkTriggerFull();
    // Each timing of the mode (100: both), in order.
    void checkTrigger(int32_t mode);
    // Fires or re-arms the trigger's run of that mode and context.
    void checkTrigger(int32_t mode, const OptString& context);
    // The real-mode check of one timing; with `registerWatch` the trigger may join the watch.
    void checkTriggerFromTimer(bool registerWatch, const std::shared_ptr<kivTiming>& t);

    // ---- run overrides ----
    using kivObject::runWithPort;
    using kivObject::setProgress;
    using kivObject::setProgressByPoint;
    using kivObject::setStartDate;
    using kivObject::isTimingPress;
    void runWithPort(int64_t port, const OptDate& date, int32_t mode, const OptString& context) override;
    void setStartDate(const OptDate& date, bool check, int32_t mode, const OptString& context) override;
    void setProgress(float progress, const OptDate& date, int32_t mode, const OptString& context) override;
    void setDiagramm(const std::shared_ptr<kivDiagramm>& d) override;
    void deleteFromBase() override;

    // ---- drawing (execution/kivTrigger_drawing.cpp) ----
    using kivObject::draw;
    void draw(platform::gfx::Context& ctx, const platform::Rect& r) override;
    void drawPreview(platform::gfx::Context& ctx, const platform::Point& at, double scale,
                     const platform::Point& shift) override;
    platform::Rect contentRectFor(const platform::Rect& r) override;
    platform::Rect timingRectFor(const platform::Rect& r) override;
    platform::Rect timingForcedRectFor(const platform::Rect& r) override;
    bool setProgressByPoint(const platform::Point& p, const platform::Rect& r) override;
    bool isTimingPress(const platform::Point& p, const platform::Rect& r) override;
    void drawTiming(platform::gfx::Context& ctx, const platform::Rect& r) override;
    void drawIcon(platform::gfx::Context& ctx, const platform::Rect& r) override;

private:
    // The width of the trigger's front face in a rect, and whether the shape is narrowed.
    double frontDepth(const platform::Rect& r, double depth, double radius, double reserve, bool* narrowed) const;
    void drawKindIcon(platform::gfx::Context& ctx, const platform::Rect& square, double k, bool preview);
};
