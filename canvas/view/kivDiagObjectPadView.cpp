/*
 * Draws a strip of sample objects and turns dragging one off the strip into a request to the
 * controller for a new object. Slot positions follow from an index and the orientation in
 * centerForSample, which layout, hit testing and the return of a sample all share. A drag is held
 * in draggedIndex_, draggingTouch_ and lastLocation_: touchesBegan claims a slot and stops
 * scrolling, touchesMoved shifts the sample and reports to the controller, and touchesEnded or
 * touchesCancelled sends the sample home and calls endDrag. The outlines and section lines lie in
 * a separate view sized from the number of samples.
 */
#include "canvas/view/kivDiagObjectPadView.h"

#include <cmath>

#include "canvas/screens/kivDiagViewController.h"
#include "core/kivObject.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivGroup.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Label.h"

using platform::Point;
using platform::Rect;
using namespace platform::ui;

namespace object_pad {

constexpr double kSampleOffset = 70;      // b = pitch * i + 70
constexpr double kTouchSide = 112;
// 143 + 7 for the band make the 150 of padViewHeight, so the three values must change together.
constexpr double kSlotThickness = 143;    // the pad's thickness less the band
constexpr double kBand = 7;               // the gradient band along the canvas edge
constexpr double kOutlineSide = 60;
constexpr double kEndInset = 30;
// Each line lies 7 before a multiple of the slot pitch, in the middle of the 14 point gap between
// samples: 3 * 154 - 7 = 455, then 8, 11 and 13 slots. The sections therefore start at indices 3,
// 8, 11 and 13 of sampleTypes, and reordering or inserting types means moving these lines.
const double kSeparators[] = {455, 1225, 1687, 1995};

}  // namespace object_pad

// ---- samples ----

std::shared_ptr<kivDiagObjectSampleView> kivDiagObjectSampleView::kivDiagSampleViewForType(int32_t type) {
    // The template object may come back null; the sample then shows only its label, and
    // touchesEnded cannot create anything from it.
    auto sample = std::make_shared<kivDiagObjectSampleView>(Rect{0, 0, kSide, kSide});
    sample->setBackgroundColor(platform::gfx::Color::clear());
    sample->object_ = kivObject::kivObjectByType(type);
    if (sample->object_) {
        // All three rectangles are centred on x = 70, the middle of the box, and end at y = 100,
        // which leaves 5 points above the label.
        Rect r{15, 10, 110, 90};
        if (type == ObjectTypeLogisticsProcess) r = Rect{15, 5, 110, 95};
        if (type == ObjectTypeTrigger) r = Rect{10, 10, 120, 90};
        sample->object_->setRect(r);
        if (type == ObjectTypeGroup) {
            sample->object_->setColorRed(0.3);
            sample->object_->setColorGreen(0.3);
            sample->object_->setColorBlue(1.0);
            sample->object_->setColorAlpha(0.3);
        }
    }
    auto label = std::make_shared<Label>(Rect{10, 105, 120, 30});
    label->setFont(platform::gfx::Font::systemFont(12));
    label->setNumberOfLines(2);
    label->setTextAlignment(platform::gfx::TextAlignment::Center);
    label->setBackgroundColor(platform::gfx::Color::clear());
    label->setTextColor(kivObject::getColor(ctBaseText).color);
    label->setText(kivObject::kivTypeDescription(type));
    sample->label_ = label;
    sample->addSubview(label);
    return sample;
}

void kivDiagObjectSampleView::drawRect(platform::gfx::Context& ctx, const Rect&) {
    if (!object_) return;
    // Drawn after the group's area, so that the area does not cover what draw paints.
    if (auto group = std::dynamic_pointer_cast<kivGroup>(object_)) group->drawArea(ctx);
    object_->draw(ctx);
}

// ---- slot outlines ----

void kivDiagObjectSampleForeView::setIsVertical(bool vertical) {
    // drawRect reads the orientation, so a change shows only after a redraw.
    isVertical_ = vertical;
    setNeedsDisplay();
}

void kivDiagObjectSampleForeView::drawRect(platform::gfx::Context& ctx, const Rect&) {
    using namespace object_pad;
    ctx.save();
    kivObject::setStrokeColor(ctBase, ctx);
    ctx.setLineWidth(1);
    ctx.setLineDash(0, {5, 5});
    for (int64_t i = 0; i < count_; ++i) {
        const double along = kivDiagObjectPadView::kSlotPitch * static_cast<double>(i);
        // In a vertical pad the first outline is centred at (72, 59), 15 above the sample's centre
        // at (72, 74). That is where the usual 110 x 90 object sits in its box, whose upper part
        // it fills above the label.
        ctx.strokeRect(isVertical_ ? Rect{42, 29 + along, kOutlineSide, kOutlineSide}
                                   : Rect{42 + along, 34, kOutlineSide, kOutlineSide});
    }
    // Clears the dash pattern, or the section lines would be dashed as well.
    ctx.setLineDash(0, {});
    ctx.beginPath();
    const Rect b = bounds();
    for (double at : kSeparators) {
        if (isVertical_) {
            ctx.moveTo(0, at);
            ctx.lineTo(b.width, at);
        } else {
            ctx.moveTo(at, 0);
            ctx.lineTo(at, b.height);
        }
    }
    ctx.stroke();
    ctx.restore();
}

// ---- the pad ----

const std::vector<int32_t>& kivDiagObjectPadView::sampleTypes() {
    // The position in this list is the slot index used for layout, hit testing and draggedIndex_,
    // and the section lines in kSeparators are placed to suit this order.
    static const std::vector<int32_t> types{
        ObjectTypeCommonProcess, ObjectTypeDataProcess, ObjectTypeLogisticsProcess, ObjectTypeCommonResource,
        ObjectTypeDataResource,  ObjectTypeDocument,    ObjectTypeDataDocument,     ObjectTypeResourcePack,
        ObjectTypeDecisionPoint, ObjectTypeGroup,       ObjectTypeTimeBuffer,       ObjectTypeTrigger,
        ObjectTypeProxy,         ObjectTypeFolder,      ObjectTypeComment,
    };
    return types;
}

kivDiagObjectPadView::kivDiagObjectPadView(const Rect& frame, bool vertical, kivDiagViewController* controller)
    : ScrollView(frame), isVertical_(vertical), controller_(controller) {
    setBackgroundColor(kivObject::getColor(ctPadColor).color);
    setDirectionalLockEnabled(true);
    // A dragged sample stays visible over the canvas.
    setClipsToBounds(false);
    // The samples must exist before rectForFore is called, because it takes its length from
    // samples_.size(): 15 * 154 = 2310.
    for (int32_t type : sampleTypes()) samples_.push_back(kivDiagObjectSampleView::kivDiagSampleViewForType(type));
    fore_ = std::make_shared<kivDiagObjectSampleForeView>(rectForFore());
    fore_->setIsVertical(vertical);
    fore_->setCount(static_cast<int64_t>(samples_.size()));
    fore_->setBackgroundColor(platform::gfx::Color::clear());
    fore_->setUserInteractionEnabled(false);
    // Added before the samples so that they lie on top and hide the outlines while at home.
    addSubview(fore_);
    for (const auto& s : samples_) addSubview(s);
    layoutSamples();
}

void kivDiagObjectPadView::setIsVertical(bool vertical) {
    isVertical_ = vertical;
    fore_->setIsVertical(vertical);
    // The frame swaps its long and short sides with the orientation, so isVertical_ has to be set
    // before rectForFore is called.
    fore_->setFrame(rectForFore());
    Animations::removeAll(*fore_);
    layoutSamples();
    setNeedsDisplay();
}

// Label text and pad background hold colours copied when they were set, so they are assigned again
// here. The outline view looks its colour up while drawing and needs only a redraw.
void kivDiagObjectPadView::diagramStyleHasChanged() {
    const auto text = kivObject::getColor(ctBaseText).color;
    for (const auto& s : samples_) {
        s->setNeedsDisplay();
        s->label()->setTextColor(text);
    }
    setBackgroundColor(kivObject::getColor(ctPadColor).color);
    fore_->setNeedsDisplay();
    setNeedsDisplay();
}

// The home position of a slot in the pad's scrolling content. Index 2 gives b = 2 * 154 + 70 =
// 378, so the centre is (72, 382) in a vertical pad and (380, 79) in a horizontal one. The index
// is not checked; callers keep it within samples_.
Point kivDiagObjectPadView::centerForSample(int64_t index) const {
    const double b = kSlotPitch * static_cast<double>(index) + object_pad::kSampleOffset;
    return isVertical_ ? Point{72, b + 4} : Point{b + 2, 79};
}

// The square is centred across but starts 70 above the centre, at the top of the sample's box, and
// ends 42 below it, so it covers the object more than the label. At 112 wide with a pitch of 154,
// neighbouring squares leave 42 points between them where a touch picks up no sample.
Rect kivDiagObjectPadView::touchRectForSample(int64_t index) const {
    const Point c = centerForSample(index);
    return Rect{c.x - object_pad::kTouchSide / 2, c.y - object_pad::kSampleOffset, object_pad::kTouchSide,
                object_pad::kTouchSide};
}

// Starts at the content's origin along the strip, so slot offsets are the same here and in the
// pad. In a horizontal pad it begins below the band at the top; in a vertical one its width stops
// short of the band on the right.
Rect kivDiagObjectPadView::rectForFore() const {
    const double n = static_cast<double>(samples_.size());
    return isVertical_ ? Rect{0, 0, object_pad::kSlotThickness, kSlotPitch * n}
                       : Rect{0, object_pad::kBand, kSlotPitch * n, object_pad::kSlotThickness};
}

void kivDiagObjectPadView::layoutSamples() {
    using namespace object_pad;
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        // Ends a return still in progress, which could otherwise compete with the new centre.
        Animations::removeAll(*samples_[i]);
        samples_[i]->setCenter(centerForSample(static_cast<int64_t>(i)));
    }
    const double n = static_cast<double>(samples_.size());
    if (isVertical_) {
        const double top = controller_ != nullptr ? controller_->topContentInset() : 0;
        const EdgeInsets insets{top, 0, kEndInset, kBand};
        setContentInset(insets);
        setScrollIndicatorInsets(insets);
        // The 14 is the pitch of 154 less the sample's side of 140, the gap that is not needed
        // after the last sample: 2310 - 14 = 2296.
        setContentSize({kSlotThickness, kSlotPitch * n - 14});
    } else {
        const EdgeInsets insets{0, 0, 0, kEndInset};
        setContentInset(insets);
        setScrollIndicatorInsets(insets);
        setContentSize({kSlotPitch * n - 14, kSlotThickness});
    }
}

void kivDiagObjectPadView::drawRect(platform::gfx::Context& ctx, const Rect& dirty) {
    ScrollView::drawRect(ctx, dirty);
    using platform::gfx::Color;
    const platform::gfx::Gradient band{{{0, Color{0, 0, 0.2, 1}}, {0.3, Color{1, 1, 1, 1}}, {1.0, Color{0, 0, 0.2, 1}}}};
    const Rect b = bounds();
    ctx.save();
    // The band runs along the edge that meets the canvas, where it stays while the strip scrolls.
    if (isVertical_) {
        // Positions are taken from the bounds' origin, which moves with the scroll offset; fixed
        // coordinates would let the band scroll away. The gradient's two end points differ only in
        // x, so the colour changes only across the 7 points.
        ctx.clipToRect(Rect{b.x + b.width - object_pad::kBand, b.y, object_pad::kBand, b.height});
        ctx.drawLinearGradient(band, {b.x + b.width - object_pad::kBand, 0}, {b.x + b.width, 0});
    } else {
        ctx.clipToRect(Rect{b.x, b.y, b.width, object_pad::kBand});
        ctx.drawLinearGradient(band, {0, b.y}, {0, b.y + object_pad::kBand});
    }
    ctx.restore();
}

// ---- dragging ----

void kivDiagObjectPadView::touchesBegan(const TouchSet& touches, const Event&) {
    // Compared with touchesMoved and touchesEnded, which check the touch itself, this guard alone
    // keeps a running drag from being replaced by another sample.
    if (draggedIndex_ != -1) return;
    auto touch = touches.anyObject();
    if (!touch) return;
    const Point p = touch->locationInView(this);
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        // Hit testing uses the home slots, not where the samples currently are. A touch outside
        // them leaves draggedIndex_ at -1, and the other handlers then ignore it.
        if (!touchRectForSample(static_cast<int64_t>(i)).contains(p)) continue;
        draggedIndex_ = static_cast<int64_t>(i);
        draggingTouch_ = touch.get();
        lastLocation_ = p;
        // Otherwise the strip would scroll along with the finger; endDrag turns scrolling on
        // again.
        setScrollEnabled(false);
        return;
    }
}

void kivDiagObjectPadView::touchesMoved(const TouchSet& touches, const Event&) {
    // The stored touch is a plain pointer without ownership, so it is used only after the set is
    // seen to contain it.
    if (draggedIndex_ == -1 || !touches.contains(draggingTouch_)) return;
    const Point p = draggingTouch_->locationInView(this);
    auto& sample = samples_[static_cast<std::size_t>(draggedIndex_)];
    const Point c = sample->center();
    // Moves by the finger's change since the last event, so the sample keeps the distance from the
    // finger it was grabbed with and does not jump to be centred under it.
    sample->setCenter({c.x + p.x - lastLocation_.x, c.y + p.y - lastLocation_.y});
    bringSubviewToFront(sample.get());
    lastLocation_ = p;
    if (controller_ != nullptr) controller_->dragNewObjectOn({sample->center().x, sample->center().y - kDropLift});
}

void kivDiagObjectPadView::touchesEnded(const TouchSet& touches, const Event&) {
    if (draggedIndex_ == -1 || !touches.contains(draggingTouch_)) return;
    // A copy of the shared pointer, as the animation blocks below capture it and may outlive this
    // call.
    auto sample = samples_[static_cast<std::size_t>(draggedIndex_)];
    const Point h = centerForSample(draggedIndex_);
    const Point c = sample->center();
    // Only the distance towards the canvas counts, measured from the home centre: right to x 172
    // or more in a vertical pad, up to y -21 or less in a horizontal one. Dragging along the strip
    // is no drop, however far it goes.
    const bool dropped = isVertical_ ? c.x - h.x >= kDropDistance : h.y - c.y >= kDropDistance;
    bool created = false;
    if (dropped) {
        // Stays false without a controller, without a template object or when the controller
        // refuses. The point uses the same lift as in touchesMoved, so the drop matches the
        // positions reported during the drag.
        created = controller_ != nullptr && sample->object() &&
                  controller_->dropNewObjectOfType(sample->object()->kivType(), {c.x, c.y - kDropLift});
    } else if (controller_ != nullptr) {
        controller_->cancelDragNewObject();
    }
    if (created) {
        // After a successful drop the sample jumps home unseen and fades in there; without one it
        // stays visible and slides back from where it was released.
        sample->setCenter(h);
        sample->setAlpha(0);
        Animations::animate(kReturnDuration, [sample] { sample->setAlpha(1); });
    } else {
        Animations::animate(kReturnDuration, [sample, h] { sample->setCenter(h); });
    }
    endDrag();
}

// A cancelled touch creates nothing, even when the sample is already past the drop distance.
void kivDiagObjectPadView::touchesCancelled(const TouchSet& touches, const Event&) {
    if (draggedIndex_ == -1 || !touches.contains(draggingTouch_)) return;
    auto sample = samples_[static_cast<std::size_t>(draggedIndex_)];
    sample->setCenter(centerForSample(draggedIndex_));
    sample->setAlpha(0);
    Animations::animate(kReturnDuration, [sample] { sample->setAlpha(1); });
    if (controller_ != nullptr) controller_->cancelDragNewObject();
    endDrag();
}

// Both ways a drag can finish must come through here: with draggedIndex_ still set, touchesBegan
// would refuse further drags and scrolling would stay off. It runs last, as the handlers need the
// index to find the sample and its home.
void kivDiagObjectPadView::endDrag() {
    setScrollEnabled(true);
    draggedIndex_ = -1;
    draggingTouch_ = nullptr;
}
