#pragma once
// The row of one checklist step, and the delegate it reports to (the checklist card, the
// General page's current-step row).
//
// The row shows the step's name (its label, up to the first ".", in bold; the rest green for
// a done step, red and all bold for the current one, grey-blue for a later one) and a switch,
// on for a done step. Only the delegate's selected step is expanded: its description below
// the name and, when the step has an action caption, a button along the bottom, enabled only
// while the step is the current one. The views are made on first need and kept; every
// setNumber lays them out again for the cell's size at that moment, so the owner sizes the
// cell to its row first.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/tables/TableViewCell.h"

namespace platform::ui {
class Button;
class Label;
class Switch;
class TableView;
}  // namespace platform::ui

class kivChecklistStepDelegate {
public:
    virtual ~kivChecklistStepDelegate() = default;
    // The diagram's checklist number (0 when the object is not a diagram).
    virtual int64_t diagramNumber() = 0;
    // The step shown expanded.
    virtual int64_t selectedNumber() = 0;
    // The step's switch was turned on (check) or off (uncheck).
    virtual void checkNumber(int64_t number, bool checked) = 0;
    // The step's action button was tapped.
    virtual void stepAction(int64_t code) = 0;
};

class kivChecklistStepCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ChecklistStepCell";

    kivChecklistStepCell();

    // A cell from the table's pool, or a new one.
    static std::shared_ptr<kivChecklistStepCell> cellForTable(platform::ui::TableView& table);
    // The height of the expanded cell of the step at this width.
    static double cellFullHeightForNumber(int64_t number, double width);
    // The step's texts: its name, its description, its action caption (none: no action).
    static std::string nameText(int64_t number);
    static std::string descriptionText(int64_t number);
    static std::optional<std::string> actionText(int64_t number);
    // The checklist number a step's action promotes to (103 also closes the card and
    // analyses the diagram); none for the steps without an action.
    static std::optional<int64_t> stepActionPromotion(int64_t number);
    static constexpr int64_t kAnalyseStep = 103;

    int64_t number() const { return number_; }
    void setNumber(int64_t number);
    std::shared_ptr<kivChecklistStepDelegate> stepDelegate() const { return stepDelegate_.lock(); }
    void setStepDelegate(std::weak_ptr<kivChecklistStepDelegate> delegate) { stepDelegate_ = std::move(delegate); }

    // The views (none until first needed).
    platform::ui::Label* stepName() const { return stepName_.get(); }
    platform::ui::Switch* stepSwitch() const { return stepSwitch_.get(); }
    platform::ui::Label* stepDesc() const { return stepDesc_.get(); }
    platform::ui::Button* stepAction() const { return stepAction_.get(); }

    void stepSwitchAction();
    void stepActionAction();

private:
    void setupViews();

    int64_t number_ = -1;
    std::weak_ptr<kivChecklistStepDelegate> stepDelegate_;
    std::shared_ptr<platform::ui::Label> stepName_;
    std::shared_ptr<platform::ui::Switch> stepSwitch_;
    std::shared_ptr<platform::ui::Label> stepDesc_;
    std::shared_ptr<platform::ui::Button> stepAction_;
};
