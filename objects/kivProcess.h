#pragma once
// Process objects: common (100), data (101) and logistics (102) processes share this class.
#include "core/kivObject.h"

namespace platform::gfx {
class Path;
}

class kivProcess : public kivObject {
public:
    // Its rows of the type table and its archive name (core/ObjectTypes.h).
    static void registerType();
    std::string codingClassName() const override { return "kivProcess"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    void setKivType(int32_t t) override;

    using kivObject::draw;
    using kivObject::drawPreview;
    void draw(platform::gfx::Context& ctx, const platform::Rect& r) override;
    void drawPreview(platform::gfx::Context& ctx, const platform::Point& at, double scale,
                     const platform::Point& shift) override;
    platform::Rect contentRectFor(const platform::Rect& r) override;
    using kivObject::setProgressByPoint;
    bool setProgressByPoint(const platform::Point& p, const platform::Rect& r) override;
    void drawIcon(platform::gfx::Context& ctx, const platform::Rect& r) override;
    bool isDrillDownPress(const platform::Point& p) override;

    // The outline of `type` in r with corner radius gr and depth gh.
    static platform::gfx::Path outlinePath(int32_t type, const platform::Rect& r, double gr, double gh);
};
