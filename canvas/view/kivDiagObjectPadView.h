#pragma once
// The object pad: a scrolling strip of fifteen sample objects, one per type that can be made,
// along the bottom (portrait) or down the left (landscape) of the diagram screen. A sample
// dragged out at least 100 points from the strip and released becomes a new object of its
// type on the canvas; otherwise, or when the canvas refuses it, it goes back to its slot.
//
// States: idle (draggedIndex -1, scrolling on) and dragging one sample (scrolling off); a
// second finger while dragging is ignored.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/Touch.h"

class kivDiagViewController;
class kivObject;
namespace platform::ui {
class Label;
}

// One sample: a template object of its type drawn in its 140 x 140 box, with its type's name.
class kivDiagObjectSampleView : public platform::ui::View {
public:
    static constexpr double kSide = 140;
    // kivDiagSampleViewForType:
    static std::shared_ptr<kivDiagObjectSampleView> kivDiagSampleViewForType(int32_t type);
    explicit kivDiagObjectSampleView(const platform::Rect& frame) : View(frame) {}

    const std::shared_ptr<kivObject>& object() const { return object_; }
    const std::shared_ptr<platform::ui::Label>& label() const { return label_; }
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    std::shared_ptr<kivObject> object_;
    std::shared_ptr<platform::ui::Label> label_;
};

// Behind the samples: each slot's dashed outline (seen when its sample is away) and the lines
// between the pad's sections.
class kivDiagObjectSampleForeView : public platform::ui::View {
public:
    using View::View;
    bool isVertical() const { return isVertical_; }
    void setIsVertical(bool vertical);
    int64_t count() const { return count_; }
    void setCount(int64_t count) { count_ = count; }
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    bool isVertical_ = false;
    int64_t count_ = 0;
};

class kivDiagObjectPadView : public platform::ui::ScrollView {
public:
    // Thickness of the pad, the distance between slots, and how far a sample must leave the
    // strip to count as dropped.
    static double padViewHeight() { return 150.0; }
    static constexpr double kSlotPitch = 154;
    static constexpr double kDropDistance = 100;
    // The finger's point is handed on this much above the sample's centre.
    static constexpr double kDropLift = 10;
    static constexpr double kReturnDuration = 0.3;
    // The sample types in pad order.
    static const std::vector<int32_t>& sampleTypes();

    // `vertical`: the pad runs down the left edge.
    kivDiagObjectPadView(const platform::Rect& frame, bool vertical, kivDiagViewController* controller);

    bool isVertical() const { return isVertical_; }
    void setIsVertical(bool vertical);
    void diagramStyleHasChanged();
    void layoutSamples();
    platform::Point centerForSample(int64_t index) const;
    platform::Rect touchRectForSample(int64_t index) const;
    platform::Rect rectForFore() const;
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

    const std::vector<std::shared_ptr<kivDiagObjectSampleView>>& samples() const { return samples_; }
    int64_t draggedIndex() const { return draggedIndex_; }
    const std::shared_ptr<kivDiagObjectSampleForeView>& fore() const { return fore_; }

private:
    void endDrag();

    bool isVertical_ = false;
    std::vector<std::shared_ptr<kivDiagObjectSampleView>> samples_;
    int64_t draggedIndex_ = -1;
    platform::Point lastLocation_;
    kivDiagViewController* controller_ = nullptr;  // unowned: the screen owns the pad
    std::shared_ptr<kivDiagObjectSampleForeView> fore_;
    const platform::ui::Touch* draggingTouch_ = nullptr;
};
