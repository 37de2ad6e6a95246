/*
 * Shows a diagram's checklist as an expandable list and passes checks and step actions on to the
 * checklist functions, which work on the diagram. selectedNumber_ is the only checklist state held
 * here: it decides which row is tall, so it has to be updated before the table reloads. Step cells
 * call back through the kivChecklistStepDelegate methods, which change the diagram, take over the
 * new number and refresh the table. Step numbers and table paths are converted by
 * indexPathForNumber and numberForIndexPath, which allow for the name row in section 0.
 */
#include "inspector/DiagramChecklist.h"
#include "inspector/kivCardChecklistController.h"

#include "core/Vocabulary.h"
#include "core/kivDiagramm.h"
#include "inspector/kivCardController.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace card_checklist {

// The height of the name row and of every step that is not expanded.
constexpr double kRowHeight = 45;

}  // namespace card_checklist

kivCardChecklistController::kivCardChecklistController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Checklist"));
    // diagram() goes through kivDelegate_, which the initialiser list has already set. Without a
    // diagram the number stays 0.
    if (auto d = diagram()) selectedNumber_ = checklistSafeNumber(*d);
}

// The stage passed to the card makes its constructor push the checklist page. The size set
// afterwards replaces the 400 by 500 that the constructor chose.
std::shared_ptr<kivCardController> kivCardChecklistController::checklistCard(std::weak_ptr<kivCardDelegate> host) {
    auto h = host.lock();
    auto obj = h ? h->object() : nullptr;
    if (!obj || obj->kivType() != ObjectTypeDiagram) return nullptr;
    auto card = std::make_shared<kivCardController>(std::move(host), false, CardStageChecklist);
    card->setPreferredContentSize({500, 600});
    return card;
}

std::shared_ptr<kivDiagramm> kivCardChecklistController::diagram() const {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj || obj->kivType() != ObjectTypeDiagram) return nullptr;
    // The type code and the real class must both say diagram; if the cast fails, callers get null
    // just as they do for another type.
    return std::dynamic_pointer_cast<kivDiagramm>(obj);
}

// The inverse of numberForIndexPath for step rows; the + 1 skips the name row's section.
IndexPath kivCardChecklistController::indexPathForNumber(int64_t number) {
    return {checklistSectionForNumber(number) + 1, static_cast<long>(checklistStepForNumber(number))};
}

int64_t kivCardChecklistController::numberForIndexPath(const IndexPath& indexPath) {
    if (indexPath.section == 0) return 0;
    return checklistNumberForSection(static_cast<int32_t>(indexPath.section - 1), indexPath.row);
}

void kivCardChecklistController::viewDidLoad() {
    TableViewController::viewDidLoad();
    // The button keeps this closure, so it captures a weak host and neither prolongs the host's
    // life nor refers to the controller.
    std::weak_ptr<kivCardDelegate> weakHost = kivDelegate_;
    navigationItem().setRightBarButtonItem(
        platform::ui::BarButtonItem::system(platform::ui::SystemItem::Stop, [weakHost](platform::ui::BarButtonItem&) {
            if (auto h = weakHost.lock()) h->dismissCard();
        }));
    // Loaded before scrolling, because scrollToNumber checks the path against the table's section
    // and row counts.
    tableView().reloadData();
    scrollToNumber(selectedNumber_, true);
}

void kivCardChecklistController::scrollToNumber(int64_t number, bool animated) {
    auto& table = tableView();
    const IndexPath path = indexPathForNumber(number);
    // Sections are checked before rows, so numberOfRows is asked only about a section that exists.
    if (path.section < 1 || path.section >= table.numberOfSections()) return;
    if (path.row < 0 || path.row >= table.numberOfRows(path.section)) return;
    table.scrollToRow(path, platform::ui::TableScrollPosition::Middle, animated);
}

int64_t kivCardChecklistController::diagramNumber() {
    auto d = diagram();
    return d ? d->checklistNumber() : 0;
}

void kivCardChecklistController::checkNumber(int64_t number, bool checked) {
    auto d = diagram();
    if (!d) return;
    if (checked) checklistCheckNumber(*d, number);
    else checklistUncheckNumber(*d, number);
    // Read back from the diagram, since checking or unchecking a step can move its current number
    // to something other than the argument.
    selectedNumber_ = d->checklistNumber();
    tableView().reloadData();
}

void kivCardChecklistController::stepAction(int64_t code) {
    auto d = diagram();
    if (!d) return;
    const auto promotion = kivChecklistStepCell::stepActionPromotion(code);
    // A code that has no promotion leaves both the diagram and the table untouched.
    if (!promotion) return;
    checklistPromoteToNumber(*d, *promotion);
    selectedNumber_ = *promotion;
    if (code == kivChecklistStepCell::kAnalyseStep) {
        // The strong pointer keeps the host alive across both calls, even if dismissing the card
        // drops other references. The promotion is already stored in the diagram by then.
        if (auto h = kivDelegate()) {
            h->dismissCard();
            h->analyseAsProject();
        }
        return;
    }
    scrollToNumber(*promotion, true);
    tableView().reloadData();
}

long kivCardChecklistController::numberOfSections(TableView&) { return 1 + checklistSections(); }

long kivCardChecklistController::numberOfRows(TableView&, long section) {
    if (section == 0) return 1;
    auto d = diagram();
    // Without a diagram the stage sections and their titles remain, but hold no rows.
    return d ? static_cast<long>(checklistSectionSteps(*d, static_cast<int32_t>(section - 1))) : 0;
}

std::optional<std::string> kivCardChecklistController::titleForHeader(TableView&, long section) {
    if (section == 0) return std::nullopt;
    return checklistSectionTitle(static_cast<int32_t>(section - 1));
}

std::optional<double> kivCardChecklistController::heightForRow(TableView& tableView, const IndexPath& indexPath) {
    // The name row is excluded explicitly: its number is 0, which would match selectedNumber_ when
    // that is 0 and give it a step's height.
    if (indexPath.section > 0 && numberForIndexPath(indexPath) == selectedNumber_)
        return kivChecklistStepCell::cellFullHeightForNumber(selectedNumber_, tableView.bounds().width);
    return card_checklist::kRowHeight;
}

std::shared_ptr<TableViewCell> kivCardChecklistController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = tableView.dequeueReusableCell(ChecklistDiagNameCellIdentifier);
        if (!cell) {
            cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, ChecklistDiagNameCellIdentifier);
            cell->textLabel().setNumberOfLines(0);
            cell->textLabel().setFont(platform::gfx::Font::boldSystemFont(19));
        }
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        auto d = diagram();
        cell->textLabel().setText(d ? d->name().value_or("") : "");
        return cell;
    }
    auto cell = kivChecklistStepCell::cellForTable(tableView);
    // shared_from_this needs the controller to be owned by a shared_ptr, so it cannot be created
    // on the stack and shown.
    cell->setStepDelegate(std::dynamic_pointer_cast<kivChecklistStepDelegate>(shared_from_this()));
    // Laid out for its row: the cell's views follow its size at setNumber.
    const double height = heightForRow(tableView, indexPath).value_or(card_checklist::kRowHeight);
    cell->setFrame({0, 0, tableView.bounds().width, height});
    cell->layoutIfNeeded();
    cell->setNumber(numberForIndexPath(indexPath));
    return cell;
}

void kivCardChecklistController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section == 0) return;
    // Taken before selectedNumber_ changes, so the row that was expanded can be reloaded and
    // shrink again.
    const IndexPath old = indexPathForNumber(selectedNumber_);
    selectedNumber_ = numberForIndexPath(indexPath);
    std::vector<IndexPath> rows{indexPath};
    // The old row is added only if it is another row and the table has it. Tapping the expanded
    // step reloads that row alone and leaves it expanded.
    if (old != indexPath && old.section >= 1 && old.section < tableView.numberOfSections() &&
        old.row < tableView.numberOfRows(old.section))
        rows.insert(rows.begin(), old);
    tableView.reloadRows(rows, platform::ui::RowAnimation::Automatic);
}
