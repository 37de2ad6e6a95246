/*
 * Builds table rows with a control inside and opens outside addresses. Both cell builders work in
 * two stages: a new cell gets its subviews once, each with a tag, and then every call, for new and
 * reused cells alike, finds the control by its tag, sets the value and attaches the caller's
 * action. The owner pointer is the key for detaching the former action, so a table should pass the
 * same one each time.
 */
#include "navigation/kivOptionsCells.h"

#include <algorithm>

#include "core/AppDelegate_Base.h"
#include "platform/foundation/files/Opener.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/views/Label.h"

using namespace platform::ui;

namespace options_cells {

std::shared_ptr<TableViewCell> switchCell(TableView& table, const void* owner, const std::string& title, bool on,
                                          std::function<void(bool)> changed) {
    constexpr const char* kId = "CellIdentifierSetSwitch";
    constexpr double kRight = 5, kTop = 7;
    auto cell = table.dequeueReusableCell(kId);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, kId);
        auto toggle = std::make_shared<Switch>();
        toggle->setTag(kSwitchTag);
        toggle->sizeToFit();
        const platform::Rect b = cell->contentView().bounds();
        const auto f = toggle->frame();
        // With a content width of 320 and a switch 51 wide, x is 320 - 51 - 5 = 264. The flexible
        // left margin keeps the gap of 5 when the cell grows wider.
        toggle->setFrame({b.width - f.width - kRight, kTop, f.width, f.height});
        toggle->setAutoresizingMask(FlexibleLeftMargin);
        cell->contentView().addSubview(toggle);
    }
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->textLabel().setText(title);
    cell->textLabel().setFont(platform::gfx::Font::boldSystemFont(17));
    cell->textLabel().setAdjustsFontSizeToFitWidth(false);
    // Used without a null check: whatever is dequeued under this identifier must contain a Switch
    // tagged kSwitchTag.
    auto* toggle = switchOf(*cell);
    toggle->removeTarget(owner, ControlEventValueChanged);
    toggle->setOn(on);
    toggle->addTarget(owner, [changed = std::move(changed)](Control& c) { changed(static_cast<Switch&>(c).isOn()); },
                      ControlEventValueChanged);
    return cell;
}

std::shared_ptr<TableViewCell> segmentCell(TableView& table, const char* identifier, const void* owner,
                                           const std::string& title, const std::vector<std::string>& segments,
                                           long selected, std::function<void(long)> changed,
                                           const SegmentLayout& layout) {
    auto cell = table.dequeueReusableCell(identifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, identifier);
        const double w = std::max(cell->contentView().bounds().width - 2 * layout.labelSide, 0.0);
        // The label, the segments and the layout are applied only when the cell is created. An
        // identifier must therefore stand for one set of segments, one layout and one choice of
        // having a title; only the title's text and the selection are refreshed later.
        if (!title.empty()) {
            auto label = std::make_shared<Label>(platform::Rect{layout.labelSide, layout.labelTop, w, layout.labelHeight});
            label->setTag(kLabelTag);
            label->setFont(layout.boldLabel ? platform::gfx::Font::boldSystemFont(layout.labelFontSize)
                                            : platform::gfx::Font::systemFont(layout.labelFontSize));
            label->setAdjustsFontSizeToFitWidth(true);
            label->setMinimumScaleFactor(0.7);
            label->setBackgroundColor(platform::gfx::Color::clear());
            label->setAutoresizingMask(FlexibleWidth);
            cell->contentView().addSubview(label);
        }
        const double sw = std::max(cell->contentView().bounds().width - 20, 0.0);
        auto control = std::make_shared<SegmentedControl>(segments, platform::Rect{10, layout.segmentTop, sw, layout.segmentHeight});
        control->setTag(kSegmentTag);
        control->setAutoresizingMask(FlexibleWidth);
        cell->contentView().addSubview(control);
    }
    cell->setSelectionStyle(CellSelectionStyle::None);
    if (auto* label = dynamic_cast<Label*>(cell->contentView().viewWithTag(kLabelTag))) label->setText(title);
    auto* control = segmentsOf(*cell);
    control->removeTarget(owner, ControlEventValueChanged);
    // With three segments, 0 to 2 are selected as given, while -1 or 3 leaves the control with no
    // selection.
    control->setSelectedSegmentIndex(selected >= 0 && selected < control->numberOfSegments() ? selected
                                                                                            : SegmentedControl::kNoSegment);
    control->addTarget(owner,
                       [changed = std::move(changed)](Control& c) {
                           changed(static_cast<SegmentedControl&>(c).selectedSegmentIndex());
                       },
                       ControlEventValueChanged);
    return cell;
}

// Null when the tag is absent or belongs to another kind of view, which lets a caller test whether
// a further control has been added yet.
SegmentedControl* segmentsOf(TableViewCell& cell, int tag) {
    return dynamic_cast<SegmentedControl*>(cell.contentView().viewWithTag(tag));
}

Switch* switchOf(TableViewCell& cell) { return dynamic_cast<Switch*>(cell.contentView().viewWithTag(kSwitchTag)); }

bool openAddress(const std::string& url) {
    // An empty address is no error: it returns false without a message.
    if (url.empty()) return false;
    auto result = platform::Opener::openURL(url);
    if (!result) AppDelegate_Base::reportShared(platform::localized("Cannot open the address") + ": " + result.reason);
    return result.opened;
}

}  // namespace options_cells
