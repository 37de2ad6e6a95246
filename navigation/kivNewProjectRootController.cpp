/*
 * Edits the name, targets and resources of a new project in a table kept in editing mode, and
 * builds the project from them. Section 0 is the single name row; sections 1 and 2 show one row
 * per entry and a last row that adds another. Typed text reaches projectData_ when its field ends
 * editing, and the tag of the cell's content view tells which entry it belongs to, so tags must
 * agree with row positions. Creating and deleting therefore end editing before they touch the
 * data.
 */
#include "navigation/kivNewProjectRootController.h"

#include "core/kivDiagramm.h"
#include "core/screens/RootScreen.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/tables/TableViewCell.h"

using platform::ui::CellEditingStyle;
using platform::ui::IndexPath;
using platform::ui::TableView;

namespace new_project_form {
constexpr const char* kTextCell = "CellNPTextIdentifier";
constexpr const char* kAddCell = "CellNPStatIdentifier";
constexpr double kFontSize = 17;

using Entries = std::vector<std::shared_ptr<kivProjectCreateResource>>;

void appendEntry(Entries& list, const std::shared_ptr<kivProjectCreateResource>& entry) {
    // Taken before the entry is added, so numbers start at 0: the third entry gets 2.
    entry->orderNo = static_cast<int64_t>(list.size());
    list.push_back(entry);
}
}  // namespace new_project_form

kivNewProjectRootController::kivNewProjectRootController()
    : TableViewController(platform::ui::TableViewStyle::Grouped), projectData_(std::make_unique<kivProjectCreateData>()) {}

std::shared_ptr<kivNewProjectRootController> kivNewProjectRootController::initWithDelegate(
    const std::shared_ptr<RootScreen>& delegate) {
    auto form = std::make_shared<kivNewProjectRootController>();
    form->kivDelegate_ = delegate;
    form->setTitle(platform::localized("New Project"));
    // The form owns its bar buttons and they own their actions, so a strong reference in the
    // actions would keep the form alive for good.
    std::weak_ptr<kivNewProjectRootController> weak = form;
    form->navigationItem().setLeftBarButtonItem(
        platform::ui::BarButtonItem::system(platform::ui::SystemItem::Cancel, [weak](platform::ui::BarButtonItem&) {
            if (auto f = weak.lock()) f->dismiss();
        }));
    form->navigationItem().setRightBarButtonItem(platform::ui::BarButtonItem::withTitle(
        platform::localized("Create"), platform::ui::BarItemStyle::Done, [weak](platform::ui::BarButtonItem&) {
            if (auto f = weak.lock()) f->createProject();
        }));
    return form;
}

void kivNewProjectRootController::loadView() {
    TableViewController::loadView();
    // The table is in editing mode throughout; without this a tap on an add row would not reach
    // didSelectRow.
    tableView().setAllowsSelectionDuringEditing(true);
    setEditing(true, false);
}

void kivNewProjectRootController::dismiss() {
    auto self = shared_from_this();  // the presenter lets go of the wizard
    dismissViewController(true);
}

void kivNewProjectRootController::createProject() {
    // A field still being edited hands its text over first.
    if (isViewLoaded()) view()->endEditing(true);
    tableView().reloadData();
    auto d = projectData_->createProject();
    // The new diagram is shown before the form closes. If the host is gone or no diagram came
    // back, the form just closes.
    if (auto host = kivDelegate(); host && d) host->showDiagramm(static_cast<uint64_t>(d->kivID()));
    dismiss();
}

void kivNewProjectRootController::addNewTarget() {
    auto entry = std::make_shared<kivProjectCreateResource>();
    if (projectData_->targets.empty()) {
        // The first target is named like the project unless the user changes it.
        if (auto* field = nameField()) field->resignFirstResponder();
        if (projectData_->projectName && !projectData_->projectName->empty()) entry->name = projectData_->projectName;
    }
    new_project_form::appendEntry(projectData_->targets, entry);
    // The entry is already in the list, because numberOfRows and cellForRow read it once the row
    // is inserted. With two targets present the third goes to row 2 and the add row moves to row
    // 3.
    const IndexPath added{1, static_cast<long>(projectData_->targets.size()) - 1};
    tableView().insertRows({added});
    editAddedRow(added);
}

void kivNewProjectRootController::addNewResource() {
    new_project_form::appendEntry(projectData_->resources, std::make_shared<kivProjectCreateResource>());
    const IndexPath added{2, static_cast<long>(projectData_->resources.size()) - 1};
    tableView().insertRows({added});
    editAddedRow(added);
}

void kivNewProjectRootController::editAddedRow(const IndexPath& p) {
    if (!isViewLoaded()) return;
    // Scrolling and laying out first give the new row a cell on screen, which the lookup below
    // needs to find the field.
    tableView().scrollToRow(p, platform::ui::TableScrollPosition::None, false);
    tableView().layoutIfNeeded();
    auto cell = tableView().cellForRow(p);
    auto* field = cell ? dynamic_cast<platform::ui::TextField*>(cell->contentView().viewWithTag(kFieldTag)) : nullptr;
    if (!field || !field->becomeFirstResponder()) return;
    // The whole text is selected, so typing replaces a suggested name.
    field->setSelectedRange({0, field->text().size()});
}

long kivNewProjectRootController::numberOfRows(TableView&, long section) {
    if (section == 1) return static_cast<long>(projectData_->targets.size()) + 1;
    if (section == 2) return static_cast<long>(projectData_->resources.size()) + 1;
    return 1;
}

// With two targets section 1 has 3 rows, so row 2 is the add row. Section 0 must be excluded by
// hand: its only row is also its last and would match.
bool kivNewProjectRootController::isAddRow(const IndexPath& p) {
    return p.section != 0 && p.row == numberOfRows(tableView(), p.section) - 1;
}

std::optional<std::string> kivNewProjectRootController::titleForHeader(TableView&, long section) {
    static const char* const headers[] = {"New project name", "Project targets", "Initial resources"};
    // Keeps the index within the three headers.
    if (section < 0 || section > 2) return std::nullopt;
    return platform::localized(headers[section]);
}

// Uses two kinds of cell under separate identifiers: a plain label for add rows and a text field
// for the name and the entries. Properties common to a kind are set once on creation. Whatever
// depends on the row is set on each call, because a reused cell may come from another section.
std::shared_ptr<platform::ui::TableViewCell> kivNewProjectRootController::cellForRow(TableView& table, const IndexPath& p) {
    if (isAddRow(p)) {
        auto cell = table.dequeueReusableCell(new_project_form::kAddCell);
        if (!cell) {
            cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::CellStyle::Default, new_project_form::kAddCell);
            cell->textLabel().setTextColor(platform::gfx::Color::white(0.667));
            cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        }
        // Both sections share this kind of cell, so the text is set on reused cells as well.
        cell->textLabel().setText(platform::localized(p.section == 1 ? "Add target" : "Add Resource"));
        return cell;
    }
    auto cell = table.dequeueReusableCell(new_project_form::kTextCell);
    platform::ui::TextField* field = nullptr;
    if (cell) {
        field = dynamic_cast<platform::ui::TextField*>(cell->contentView().viewWithTag(kFieldTag));
    } else {
        cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::CellStyle::Default, new_project_form::kTextCell);
        const platform::Rect content = cell->contentView().bounds();
        auto f = std::make_shared<platform::ui::TextField>(platform::Rect{10, 5, content.width - 20, 35});
        f->setTag(kFieldTag);
        f->setBackgroundColor(platform::gfx::Color::clear());
        f->setAutoresizingMask(platform::ui::FlexibleWidth);
        // The form receives the field's editing events through a weak reference, so the cells do
        // not keep it alive.
        f->setDelegate(std::weak_ptr<platform::ui::TextFieldDelegate>(
            std::static_pointer_cast<kivNewProjectRootController>(shared_from_this())));
        cell->contentView().addSubview(f);
        field = f.get();
    }
    if (!field) return cell;
    const auto row = static_cast<std::size_t>(p.row);
    if (p.section == 0) {
        cell->contentView().setTag(kNameTag);
        field->setFont(platform::gfx::Font::boldSystemFont(new_project_form::kFontSize));
        field->setPlaceholder("");
        field->setText(projectData_->projectName.value_or(""));
    } else {
        const bool target = p.section == 1;
        const auto& list = target ? projectData_->targets : projectData_->resources;
        // The tag carries section and row together: the target in row 2 gets kTargetTag + 2, which
        // textFieldDidEndEditing turns back into index 2.
        cell->contentView().setTag((target ? kTargetTag : kResourceTag) + static_cast<int>(p.row));
        field->setFont(platform::gfx::Font::systemFont(new_project_form::kFontSize));
        field->setPlaceholder(platform::localized(target ? "Enter target name" : "Enter resource name"));
        field->setText(row < list.size() ? list[row]->name.value_or("") : "");
    }
    return cell;
}

CellEditingStyle kivNewProjectRootController::editingStyleForRow(TableView&, const IndexPath& p) {
    if (p.section == 0) return CellEditingStyle::None;
    // The add row is tested by position, so a row changes from Insert to Delete style once an
    // entry takes its place.
    return isAddRow(p) ? CellEditingStyle::Insert : CellEditingStyle::Delete;
}

void kivNewProjectRootController::commitEditingStyle(TableView& table, CellEditingStyle style, const IndexPath& p) {
    if (p.section == 0) return;
    if (style == CellEditingStyle::Insert) {
        if (p.section == 1) addNewTarget();
        else addNewResource();
        return;
    }
    if (style != CellEditingStyle::Delete) return;
    auto& list = p.section == 1 ? projectData_->targets : projectData_->resources;
    const auto row = static_cast<std::size_t>(p.row);
    // The add row's index equals the list size, so this also keeps it from being deleted.
    if (row >= list.size()) return;
    // A field being edited in the row would hand its text to the entry after it.
    if (isViewLoaded()) view()->endEditing(true);
    // The entry goes before the table row, so the row count the table asks for already matches.
    list.erase(list.begin() + static_cast<long>(row));
    table.deleteRows({p});
    // Rows below moved up: their tags follow.
    table.reloadData();
}

void kivNewProjectRootController::didSelectRow(TableView& table, const IndexPath& p) {
    table.deselectRow(p, true);
    // Taps on entry rows do nothing here; only the add row acts, just as its insert control does.
    if (!isAddRow(p)) return;
    if (p.section == 1) addNewTarget();
    else addNewResource();
}

// Null when the table has no cell for the name row at the moment; callers must check.
platform::ui::TextField* kivNewProjectRootController::nameField() {
    auto cell = tableView().cellForRow(IndexPath{0, 0});
    return cell ? dynamic_cast<platform::ui::TextField*>(cell->contentView().viewWithTag(kFieldTag)) : nullptr;
}

// Stores the field's text in the entry named by the tag on its content view. The name tag is
// tested first, then tags below kResourceTag count as targets and the rest as resources. A tag
// that points past the end of its list is ignored, and clearing a field removes the stored name.
void kivNewProjectRootController::textFieldDidEndEditing(platform::ui::TextField& field) {
    const platform::ui::View* content = field.superview();
    if (!content) return;
    const int tag = content->tag();
    // Text fields store no empty strings.
    std::optional<std::string> text;
    if (!field.text().empty()) text = field.text();
    if (tag == kNameTag) {
        projectData_->projectName = text;
        return;
    }
    const bool target = tag < kResourceTag;
    auto& list = target ? projectData_->targets : projectData_->resources;
    const auto index = static_cast<std::size_t>(tag - (target ? kTargetTag : kResourceTag));
    // The lower bound matters: a tag below kTargetTag would make the subtraction negative, and the
    // unsigned index huge.
    if (tag >= kTargetTag && index < list.size()) list[index]->name = text;
}

bool kivNewProjectRootController::textFieldShouldReturn(platform::ui::TextField& field) {
    // Giving up focus ends the edit, and that is what stores the text.
    field.resignFirstResponder();
    return false;
}
