#pragma once
// The buffer-hint panel: says which buffer is missing at an object or link, and lets the user
// remove the hint for good with a switch.
#include <cstdint>
#include <memory>

#include "platform/ui/views/View.h"
#include "scheduling/screens/TOCHintHost.h"

namespace platform::ui {
class Label;
class Switch;
}  // namespace platform::ui
class kivDiagTOCWarnView;

// What the hint says.
enum TOCHintMode : int64_t {
    TOCHintProjectBufferOnLink = 0,  // a project buffer belongs on the link
    TOCHintFeedingBufferOnLink = 1,  // a feeding buffer belongs on the link
    TOCHintProjectBufferOnObject = 2,  // a project buffer belongs after the object
};

inline constexpr const char* TOCHintRemoveKey = "Remove this hint";

class kivDiagTOCWarnDisplayView : public platform::ui::View {
public:
    kivDiagTOCWarnDisplayView(const platform::Rect& frame, HintedElement object, int64_t mode,
                              std::shared_ptr<TOCHintHost> view);

    // The mode of the hint the canvas shows for an element.
    static int64_t hintModeFor(const HintedElement& element);
    // The text key of a mode.
    static const char* textKeyFor(int64_t mode);

    // The switch's action: the hint goes, the other marks stay.
    void removeHint();

    const HintedElement& object() const { return object_; }
    int64_t mode() const { return mode_; }
    const std::shared_ptr<TOCHintHost>& parent() const { return parent_; }
    std::shared_ptr<kivDiagTOCWarnView> weakView() const { return weakView_.lock(); }
    void setWeakView(const std::shared_ptr<kivDiagTOCWarnView>& v) { weakView_ = v; }
    platform::ui::Label& hintLabel() const { return *hintLabel_; }
    platform::ui::Label& removeLabel() const { return *removeLabel_; }
    platform::ui::Switch& removeSwitch() const { return *removeSwitch_; }

private:
    HintedElement object_;
    std::shared_ptr<TOCHintHost> parent_;
    int64_t mode_;
    std::weak_ptr<kivDiagTOCWarnView> weakView_;
    std::shared_ptr<platform::ui::Label> hintLabel_, removeLabel_;
    std::shared_ptr<platform::ui::Switch> removeSwitch_;
};
