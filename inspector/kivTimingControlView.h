#pragma once
// The timing control: a 72-point strip that moves the current run of one object forward
// straight from the canvas. A decision point picks one of its options (segments, then
// "[None]"), a process moves a progress slider, a resource, document, trigger or proxy is
// confirmed with a switch; every variant has a detail button that opens the object card at
// its timing card. Other objects get an empty, transparent strip.
//
// Rules:
// - The control keeps no timing. Its children are built once, in the constructor, from the
//   object and its current timing as they are then, and are never rebuilt; only the end label
//   (tag 3) is refilled after a slider change. It works in the class-wide timing mode.
// - Every action first asks the owner for the object and does nothing without one or without
//   a current timing. Changes go through the object's setProgress (and, for a decision, the
//   timing's setOutPort first, so the completion already sees the chosen option).
// - A completing change (slider at 1.0, switch on, an option picked) sends dismissTiming to
//   the owner and then close to the host; updateTiming follows every change (after the
//   dismissal for a decision, before it for the slider and the switch, as each action says).
#include <memory>
#include <string>

#include "platform/ui/views/View.h"

class kivObject;
class kivTimingDelegate;
class kivTimingControlDelegate;

class kivTimingControlView : public platform::ui::View {
public:
    static constexpr double kHeight = 72;
    // View tags of the children.
    static constexpr int kSliderTag = 1;
    static constexpr int kEndLabelTag = 3;
    static constexpr int kSwitchTag = 4;
    static constexpr int kSegmentsTag = 5;

    // initWithFrame:delegate:controlDelegate:. The host passes itself as control delegate and
    // clears it (setKivControlDelegate(nullptr)) before it goes.
    kivTimingControlView(const platform::Rect& frame, std::weak_ptr<kivTimingDelegate> delegate,
                         kivTimingControlDelegate* controlDelegate);

    // The strip's width for an object on a tablet: 320, or 270 for a resource or document when
    // the localised "Confirm" is shorter than 10 characters.
    static double tabletWidthFor(const std::shared_ptr<kivObject>& obj);
    // The segment title of an option text when the decision has `count` options.
    static std::string segmentTitle(const std::string& text, uint64_t count);
    // "%ld%%" of the progress cut toward zero.
    static std::string percentText(float progress);

    // The children's actions.
    void showDetail();
    void progressChanged(float value);
    void confirmChanged(bool on);
    void selectionChanged(long segment);

    std::shared_ptr<kivTimingDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivTimingDelegate> d) { kivDelegate_ = std::move(d); }
    kivTimingControlDelegate* kivControlDelegate() const { return kivControlDelegate_; }
    void setKivControlDelegate(kivTimingControlDelegate* d) { kivControlDelegate_ = d; }

private:
    void buildDecision(const std::shared_ptr<kivObject>& obj);
    void buildProgress(const std::shared_ptr<kivObject>& obj);
    void buildConfirm(const std::shared_ptr<kivObject>& obj);
    void addDetailButton(double y, unsigned mask);
    // The owner's object when it has a current timing; else none (the action does nothing).
    std::shared_ptr<kivObject> runningObject() const;
    void dismissAndClose();

    std::weak_ptr<kivTimingDelegate> kivDelegate_;
    kivTimingControlDelegate* kivControlDelegate_ = nullptr;
};
