/*
 * Builds a panel with a localized hint, a switch and the switch's caption, and carries out the
 * removal when the switch changes. The mode is taken as passed in; hintModeFor derives one from an
 * element, and textKeyFor turns it into the text shown. A flip leads to removeHint, which first
 * updates the element and then tells the host and the container.
 */
#include "scheduling/screens/kivDiagTOCWarnDisplayView.h"

#include "core/kivLink.h"
#include "core/kivObject.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Look.h"
#include "scheduling/screens/kivDiagTOCWarnView.h"

using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Font;
using namespace platform::ui;

namespace {
constexpr const char* kProjectOnLinkKey = "Project buffer hint on link";
constexpr const char* kFeedingOnLinkKey = "Supplay buffer hint on link";
constexpr const char* kProjectOnObjectKey = "Project buffer hint on object";
}  // namespace

// An object has a single mode. A link gets the feeding hint only if its start object exists and is
// off the critical path; a null link, or one without a start object, falls back to the project
// buffer hint.
int64_t kivDiagTOCWarnDisplayView::hintModeFor(const HintedElement& element) {
    if (std::holds_alternative<std::shared_ptr<kivObject>>(element)) return TOCHintProjectBufferOnObject;
    const auto& link = std::get<std::shared_ptr<kivLink>>(element);
    if (link && link->from() && !link->from()->isTOCCriticalPath()) return TOCHintFeedingBufferOnLink;
    return TOCHintProjectBufferOnLink;
}

const char* kivDiagTOCWarnDisplayView::textKeyFor(int64_t mode) {
    switch (mode) {
        case TOCHintFeedingBufferOnLink: return kFeedingOnLinkKey;
        case TOCHintProjectBufferOnObject: return kProjectOnObjectKey;
        // Also serves modes outside the enumeration, so a text key is always returned.
        default: return kProjectOnLinkKey;
    }
}

kivDiagTOCWarnDisplayView::kivDiagTOCWarnDisplayView(const Rect& frame, HintedElement object, int64_t mode,
                                                     std::shared_ptr<TOCHintHost> view)
    : View(frame), object_(std::move(object)), parent_(std::move(view)), mode_(mode) {
    const double w = frame.width, h = frame.height;
    setBackgroundColor(Color::clear());
    setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);

    removeSwitch_ = std::make_shared<Switch>(Rect{w - 110, h - 40, 90, 40});
    removeSwitch_->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin);
    // Any flip of the switch removes the hint.
    removeSwitch_->addTarget(this, [this](Control&) { removeHint(); }, ControlEventValueChanged);
    addSubview(removeSwitch_);

    hintLabel_ = std::make_shared<Label>(Rect{15, 15, w - 30, h - 60});
    hintLabel_->setFont(Font::systemFont(14));
    hintLabel_->setNumberOfLines(0);
    hintLabel_->setBackgroundColor(Color::clear());
    hintLabel_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    hintLabel_->setText(platform::localized(textKeyFor(mode_)));
    addSubview(hintLabel_);

    // In a frame 320 wide the caption spans 10 to 197 and, being right-aligned, ends 13 before the
    // switch at 210.
    removeLabel_ = std::make_shared<Label>(Rect{10, h - 35, w - 133, 20});
    removeLabel_->setFont(Font::boldSystemFont(14));
    removeLabel_->setTextAlignment(platform::gfx::TextAlignment::Right);
    removeLabel_->setBackgroundColor(Color::clear());
    removeLabel_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    removeLabel_->setText(platform::localized(TOCHintRemoveKey));
    addSubview(removeLabel_);

    if (Device::isTablet()) {
        removeLabel_->setTextColor(look::tint());
    } else {
        // On the phone the panel stands on a dark toolbar.
        for (const auto& label : {hintLabel_, removeLabel_}) {
            label->setTextColor(Color::white(1));
            label->setShadowColor(Color::white(0.67));
        }
    }
}

void kivDiagTOCWarnDisplayView::removeHint() {
    // Keep what the calls below may release (the container owns this panel).
    auto keep = weak_from_this().lock();
    // A copy of the host pointer, so the host outlives the calls below even if this panel's member
    // goes away.
    auto host = parent_;
    std::visit(
        [](const auto& element) {
            // Either alternative may hold a null pointer; the host is still told and the hint
            // still closes.
            if (!element) return;
            element->setIsTOCNeedBuffer(false);
            element->setIsNeedSave(true);
        },
        object_);
    if (host) host->removeTOCButtonForObject(object_);
    // The container is set only when the panel stands in a sliding view; otherwise dismissHint
    // alone does the closing.
    if (auto container = weakView()) container->close();
    if (host) host->dismissHint();
}
