#pragma once
// Comment object (502): an octagonal note that takes no part in runs; its type never changes.
// Its style lives in `altCount` (0 general, 1 thin border, 2 no border, 3 border only,
// 4 transparent); the legacy thin-lines flag (`isStartDateFixed`) turns into style 1 on
// first read.
#include "core/kivObject.h"

namespace platform::gfx {
class Path;
}

enum CommentStyle : uint64_t {
    CommentStyleGeneral = 0,
    CommentStyleThinBorder = 1,
    CommentStyleNoBorder = 2,
    CommentStyleBorderOnly = 3,
    CommentStyleTransparent = 4,
};

class kivComment : public kivObject {
public:
    // Its rows of the type table and its archive name (core/ObjectTypes.h).
    static void registerType();
    std::string codingClassName() const override { return "kivComment"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    void setKivType(int32_t t) override;
    bool isSkipClass() override { return true; }
    void completeTransform() override;

    static std::string commentStyleString(uint64_t style);
    uint64_t commentStyle();
    void setCommentStyle(uint64_t style);
    bool isThinLines() const { return isStartDateFixed_; }
    void setIsThinLines(bool v);

    using kivObject::draw;
    using kivObject::drawPreview;
    void draw(platform::gfx::Context& ctx, const platform::Rect& r) override;
    void drawPreview(platform::gfx::Context& ctx, const platform::Point& at, double scale,
                     const platform::Point& shift) override;
    platform::Rect contentRectFor(const platform::Rect& r) override;
    bool isHidden() override;
    void drawIcon(platform::gfx::Context& ctx, const platform::Rect& r) override;

    // Timing is switched off for comments.
    using kivObject::timingState;
    using kivObject::timingStateForPort;
    using kivObject::setProgress;
    using kivObject::setStartDate;
    using kivObject::setEndDate;
    int32_t timingState() override { return TimingStateNone; }
    int32_t timingStateForPort(int64_t) override { return TimingStateNone; }
    bool isTimingPress(const platform::Point&) override { return false; }
    bool isTimingPress(const platform::Point&, const platform::Rect&) override { return false; }
    bool canChangeStartDate() override { return false; }
    platform::Rect timingRect() override { return platform::Rect{}; }
    void setProgress(float) override {}
    void setStartDate(const OptDate&) override {}
    void setEndDate(const OptDate&) override {}
    void addAssignment(const std::shared_ptr<kivAssignment>&) override {}

    static platform::gfx::Path octagon(const platform::Rect& r, double cut);
};
