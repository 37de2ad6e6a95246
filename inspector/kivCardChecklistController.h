#pragma once
// The checklist card of a diagram: the diagram's name, then one section per stage with a
// step row each. One step is expanded (`selectedNumber`): it starts at the diagram's current
// step (the last step when all are done); a tap on a step expands it instead; checking or
// unchecking a step moves the checklist and expands the new current step (none once all are
// done); a step action promotes the checklist as its step says (103 closes the card and has
// the host analyse the diagram). The checklist itself lives in the diagram, which is asked of
// the host on every call; the card never calls objectChanged, the diagram's save mark carries
// its changes. For an object that is not a diagram the stages are empty and nothing changes.
#include <cstdint>
#include <memory>

#include "inspector/kivChecklistStepCell.h"
#include "platform/ui/tables/TableViewController.h"

class kivCardController;
class kivCardDelegate;
class kivDiagramm;

inline constexpr const char* ChecklistDiagNameCellIdentifier = "ChecklistDiagNameCell";

class kivCardChecklistController : public platform::ui::TableViewController, public kivChecklistStepDelegate {
public:
    // initWithDelegate:
    explicit kivCardChecklistController(std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivCardDelegate> host) { kivDelegate_ = std::move(host); }
    void setSelectedNumber(int64_t number) { selectedNumber_ = number; }

    // Where a screen's checklist command starts: the card window at the checklist stage (the
    // General page with this card pushed over it), to be presented as a form sheet; none when
    // the host's object is not a diagram.
    static std::shared_ptr<kivCardController> checklistCard(std::weak_ptr<kivCardDelegate> host);

    // Row = step index, section = stage + 1; the name row (section 0) is step 0.
    static platform::ui::IndexPath indexPathForNumber(int64_t number);
    static int64_t numberForIndexPath(const platform::ui::IndexPath& indexPath);

    void viewDidLoad() override;

    // ---- kivChecklistStepDelegate ----
    int64_t diagramNumber() override;
    int64_t selectedNumber() override { return selectedNumber_; }
    void checkNumber(int64_t number, bool checked) override;
    void stepAction(int64_t code) override;

    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    // The host's object when it is a diagram.
    std::shared_ptr<kivDiagramm> diagram() const;
    // Centres the step's row when the table has one (a stored number may name no step).
    void scrollToNumber(int64_t number, bool animated);

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    int64_t selectedNumber_ = 0;
};
