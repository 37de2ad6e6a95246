#pragma once
// A row of segments, each a title or an image, 29 high with a 1-point border in the tint
// colour, corner 4, the selected segment filled. selectedSegmentIndex is -1 when none is
// selected. Lifting the finger on an enabled segment selects it and sends ValueChanged when
// the selection changed (a momentary control shows the tap and selects nothing). Segments
// share the width equally unless given their own width (0: share).
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/files/Image.h"
#include "platform/ui/controls/Control.h"

namespace platform::ui {

class SegmentedControl : public Control {
public:
    static constexpr long kNoSegment = -1;

    explicit SegmentedControl(const std::vector<std::string>& titles = {}, const Rect& frame = {});

    long numberOfSegments() const { return static_cast<long>(segments_.size()); }
    void insertSegment(const std::string& title, long index);
    void insertSegment(const Image& image, long index);
    void removeSegment(long index);
    void removeAllSegments();
    void setTitle(const std::string& title, long index);
    std::optional<std::string> titleForSegment(long index) const;
    void setImage(const Image& image, long index);
    std::optional<Image> imageForSegment(long index) const;
    void setWidth(double width, long index);
    void setEnabled(bool enabled, long index);
    bool isEnabledForSegment(long index) const;
    using Control::setEnabled;

    long selectedSegmentIndex() const { return selected_; }
    // Out of range (other than -1) is ignored.
    void setSelectedSegmentIndex(long index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool on) { momentary_ = on; }

    // The segment's rectangle (bounds coordinates), and the segment under a point or -1.
    Rect rectForSegment(long index) const;
    long segmentAt(Point p) const;

    Size sizeThatFits(Size size) const override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

protected:
    bool beginTracking(const Touch& touch) override;
    bool continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;
    void cancelTracking() override;

private:
    struct Segment {
        std::optional<std::string> title;
        std::optional<Image> image;
        double width = 0;
        bool enabled = true;
    };
    void insert(Segment s, long index);

    std::vector<Segment> segments_;
    long selected_ = kNoSegment;
    long pressed_ = kNoSegment;
    bool momentary_ = false;
};

}  // namespace platform::ui
