/*
 * Declares the kivObject subclass behind the resource codes, which replaces the base's
 * initialisation, type change, drawing, content and timing rectangles, and progress set from a
 * point.
 */
#pragma once
// Resource objects: the codes 200 to 204 share this class.
#include "core/kivObject.h"

class kivResource : public kivObject {
public:
    // Its rows of the type table and its archive name (core/ObjectTypes.h).
    static void registerType();
    std::string codingClassName() const override { return "kivResource"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    void setKivType(int32_t t) override;

    using kivObject::draw;
    using kivObject::drawPreview;
    // The using lines above keep the base's other overloads callable through this class, because
    // overriding one overload hides the rest of that name.
    void draw(platform::gfx::Context& ctx, const platform::Rect& r) override;
    void drawPreview(platform::gfx::Context& ctx, const platform::Point& at, double scale,
                     const platform::Point& shift) override;
    platform::Rect contentRectFor(const platform::Rect& r) override;
    platform::Rect timingRectFor(const platform::Rect& r) override;
    platform::Rect timingForcedRectFor(const platform::Rect& r) override;
    using kivObject::setProgressByPoint;
    // The using line above does the same for the base's other progress overloads.
    bool setProgressByPoint(const platform::Point& p, const platform::Rect& r) override;
    void drawTiming(platform::gfx::Context& ctx, const platform::Rect& r) override;
    void drawIcon(platform::gfx::Context& ctx, const platform::Rect& r) override;
};
