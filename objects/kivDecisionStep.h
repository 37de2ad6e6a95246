#pragma once
// Decision step (301): up to four options named by stringA..stringD, standing as columns in
// a strip along the bottom edge. A leaving link's start column is its option (`outPort`).
//
// Invariant: `altSectionHeight_` caches the strip height; 0 means computed again on next
// use. setRect, setAltCount and setAltSectionHeight are the only things that change it.
#include "core/kivObject.h"

class kivDecisionStep : public kivObject {
public:
    // Its rows of the type table and its archive name (core/ObjectTypes.h).
    static void registerType();
    std::string codingClassName() const override { return "kivDecisionStep"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    void completeTransform() override;

    // ---- options ----
    std::string altText(uint64_t index);
    double altWidth(uint64_t index);
    platform::Rect altRect(uint64_t index);
    double altSectionHeight();
    void setAltSectionHeight(double v) { altSectionHeight_ = v; }
    void applyRect(const platform::Rect& r) override;
    void setAltCount(uint64_t v) override;
    // The option under x: the first column whose right edge is at or right of x; none when x
    // lies right of every column or there are no options.
    std::optional<uint64_t> optionAt(double x);
    void checkLink(const std::shared_ptr<kivLink>& link) override;
    platform::Point outPortFor(const platform::Point& p) override;
    bool scaleOutPorts() override { return true; }

    // ---- drawing and taps ----
    using kivObject::draw;
    using kivObject::drawPreview;
    void draw(platform::gfx::Context& ctx, const platform::Rect& r) override;
    void drawPreview(platform::gfx::Context& ctx, const platform::Point& at, double scale,
                     const platform::Point& shift) override;
    platform::Rect contentRectFor(const platform::Rect& r) override;
    platform::Rect timingRectFor(const platform::Rect& r) override;
    platform::Rect timingForcedRectFor(const platform::Rect& r) override;
    void drawTiming(platform::gfx::Context& ctx, const platform::Rect& r) override;
    // A decision is never set through the rect form; the point form chooses an option.
    bool setProgressByPoint(const platform::Point& p, const platform::Rect& r) override;
    bool setProgressByPoint(const platform::Point& p) override;
    void drawIcon(platform::gfx::Context& ctx, const platform::Rect& r) override;

private:
    double altSectionHeight_ = 0;  // 0: computed again on next use
};
