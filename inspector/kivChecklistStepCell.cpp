/*
 * Draws one checklist step as a table row: a switch, a coloured name and, when the step is the
 * selected one, its description and possibly an action button. setNumber lays everything out
 * through setupViews, which reads the diagram's current number and the selected number from the
 * delegate. Taps go back to that delegate and change no step state here. The row height is worked
 * out separately by cellFullHeightForNumber, whose constants must fit the frames set in
 * setupViews.
 */
#include "inspector/DiagramChecklist.h"
#include "inspector/kivChecklistStepCell.h"

#include <array>
#include <utility>

#include "core/kivDiagramm.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Label.h"

using platform::gfx::Color;
using platform::gfx::Font;

namespace checklist_step_cell {

constexpr double kDescriptionFont = 14;
constexpr double kNameFont = 16;
constexpr double kCollapsedHeight = 45;
// Room added to the row for the action button; it must cover the 36 that setupViews reserves at
// the bottom.
constexpr double kActionHeight = 39;
constexpr double kMaxDescriptionHeight = 1000;

Color doneColor() { return Color::rgba(0, 0.5, 0.1, 1); }
Color currentColor() { return Color::rgba(1, 0, 0, 1); }
Color laterColor() { return Color::rgba(0.2, 0.2, 0.3, 1); }
Color descriptionColor() { return Color::rgba(0.2, 0.2, 0.3, 0.6); }

// Step -> the checklist number its action moves to.
constexpr std::array<std::pair<int64_t, int64_t>, 5> kPromotions{{{4, 2}, {103, 104}, {104, 103}, {105, 0}, {200, 1}}};

}  // namespace checklist_step_cell

kivChecklistStepCell::kivChecklistStepCell()
    : TableViewCell(platform::ui::CellStyle::Default, kReuseIdentifier) {
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
}

std::shared_ptr<kivChecklistStepCell> kivChecklistStepCell::cellForTable(platform::ui::TableView& table) {
    auto cell = std::dynamic_pointer_cast<kivChecklistStepCell>(table.dequeueReusableCell(kReuseIdentifier));
    return cell ? cell : std::make_shared<kivChecklistStepCell>();
}

std::string kivChecklistStepCell::nameText(int64_t number) {
    return platform::localized(checklistNumberText(number, ChecklistTextName));
}

std::string kivChecklistStepCell::descriptionText(int64_t number) {
    return platform::localized(checklistNumberText(number, ChecklistTextDescription));
}

// Relies on the lookup returning the key itself when there is no translation: text equal to its
// key means the step has no action. A translation spelled exactly like its key would therefore
// hide the button as well.
std::optional<std::string> kivChecklistStepCell::actionText(int64_t number) {
    const std::string key = checklistNumberText(number, ChecklistTextAction);
    std::string text = platform::localized(key);
    if (text == key) return std::nullopt;
    return text;
}

// The target may be 0, as for step 105, so callers must test whether a value is present and not
// whether it is nonzero. Steps 103 and 104 lead to each other.
std::optional<int64_t> kivChecklistStepCell::stepActionPromotion(int64_t number) {
    for (const auto& [step, to] : checklist_step_cell::kPromotions)
        if (step == number) return to;
    return std::nullopt;
}

// The description is measured at width less 30, the same side margins its label gets. A text 50
// high with an action gives 50 + 39 + 45 = 134; setupViews then leaves the label 134 - 38 - 36 =
// 60. Without an action the row is 95 and the label gets 52.
double kivChecklistStepCell::cellFullHeightForNumber(int64_t number, double width) {
    const auto size = platform::gfx::measureText(descriptionText(number), Font::systemFont(checklist_step_cell::kDescriptionFont),
                                                 {width - 30, checklist_step_cell::kMaxDescriptionHeight});
    double height = size.height;
    if (height > checklist_step_cell::kMaxDescriptionHeight) height = checklist_step_cell::kMaxDescriptionHeight;
    if (actionText(number)) height += checklist_step_cell::kActionHeight;
    return height + checklist_step_cell::kCollapsedHeight;
}

// The delegate should be in place before this call, since the layout reads it. A later change of
// the current or selected number shows only after the views are set up again.
void kivChecklistStepCell::setNumber(int64_t number) {
    number_ = number;
    setupViews();
}

void kivChecklistStepCell::stepSwitchAction() {
    if (auto d = stepDelegate(); d && stepSwitch_) d->checkNumber(number_, stepSwitch_->isOn());
}

// Reports the step's own number, not the number stepActionPromotion would give for it.
void kivChecklistStepCell::stepActionAction() {
    if (auto d = stepDelegate()) d->stepAction(number_);
}

// Runs again on each reuse of the cell: subviews are created once, on first need, and afterwards
// only get new frames, texts and visibility. Anything that depends on the step must therefore be
// set on every pass.
void kivChecklistStepCell::setupViews() {
    namespace ui = platform::ui;
    auto& content = contentView();
    const double w = content.bounds().width;
    const double h = content.bounds().height;
    auto d = stepDelegate();
    const int64_t current = d ? d->diagramNumber() : 0;
    // Without a delegate nothing is selected: -1 matches no step numbered from 0 up, so the row
    // stays collapsed.
    const int64_t selected = d ? d->selectedNumber() : -1;

    if (!stepSwitch_) {
        stepSwitch_ = std::make_shared<ui::Switch>();
        stepSwitch_->sizeToFit();
        stepSwitch_->setAutoresizingMask(ui::FlexibleLeftMargin);
        stepSwitch_->addTarget(this, [this](ui::Control&) { stepSwitchAction(); }, ui::ControlEventValueChanged);
        content.addSubview(stepSwitch_);
    }
    const platform::Size switchSize = stepSwitch_->bounds().size();
    stepSwitch_->setFrame({w - switchSize.width - 15, 6, switchSize.width, switchSize.height});
    // Steps below the current number count as done. With 103 current, step 4 is on, while 103 and
    // 104 are off.
    stepSwitch_->setOn(number_ < current);

    if (!stepName_) {
        stepName_ = std::make_shared<ui::Label>();
        stepName_->setAutoresizingMask(ui::FlexibleWidth);
        stepName_->setBackgroundColor(Color::clear());
        content.addSubview(stepName_);
    }
    // The name starts at 15 and ends 10 short of the switch.
    stepName_->setFrame({15, 7, w - switchSize.width - 40, 29});
    const std::string name = nameText(number_);
    const auto dot = name.find('.');
    // Splits at the first dot and keeps the dot in the prefix: "2. Draw" gives "2." in bold black
    // and " Draw" in the state's colour. A name without a dot is all coloured text.
    const std::string prefix = dot == std::string::npos ? "" : name.substr(0, dot + 1);
    const std::string rest = dot == std::string::npos ? name : name.substr(dot + 1);
    const bool isCurrent = number_ == current;
    const Color restColor = number_ < current ? checklist_step_cell::doneColor()
                            : isCurrent      ? checklist_step_cell::currentColor()
                                             : checklist_step_cell::laterColor();
    const Font bold = Font::boldSystemFont(checklist_step_cell::kNameFont);
    platform::gfx::AttributedText text;
    if (!prefix.empty()) text.runs.push_back({prefix, bold, Color::black()});
    text.runs.push_back({rest, isCurrent ? bold : Font::systemFont(checklist_step_cell::kNameFont), restColor});
    stepName_->setAttributedText(text);

    // A reused cell may have shown an expanded step before, so views left from then are hidden,
    // not just skipped.
    if (number_ != selected) {
        if (stepDesc_) stepDesc_->setHidden(true);
        if (stepAction_) stepAction_->setHidden(true);
        return;
    }
    // Space kept free below the description: 5 by default, or 36 when the button, whose top is at
    // h - 36, takes the bottom.
    double margin = 5;
    if (auto caption = actionText(number_)) {
        if (!stepAction_) {
            stepAction_ = ui::Button::create(ui::ButtonType::System);
            stepAction_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
            stepAction_->addTarget(this, [this](ui::Control&) { stepActionAction(); }, ui::ControlEventTouchUpInside);
            content.addSubview(stepAction_);
        }
        stepAction_->setTitle(*caption);
        stepAction_->setFrame({15, h - 36, w - 30, 30});
        // Any step can be selected and read, but its action can be tapped only while it is the
        // current one.
        stepAction_->setEnabled(isCurrent);
        stepAction_->setHidden(false);
        margin = 36;
    } else if (stepAction_) {
        stepAction_->setHidden(true);
    }
    if (!stepDesc_) {
        stepDesc_ = std::make_shared<ui::Label>();
        stepDesc_->setNumberOfLines(0);
        stepDesc_->setFont(Font::systemFont(checklist_step_cell::kDescriptionFont));
        stepDesc_->setTextColor(checklist_step_cell::descriptionColor());
        stepDesc_->setBackgroundColor(Color::clear());
        stepDesc_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        content.addSubview(stepDesc_);
    }
    stepDesc_->setHidden(false);
    stepDesc_->setFrame({15, 38, w - 30, h - 38 - margin});
    stepDesc_->setText(descriptionText(number_));
}
