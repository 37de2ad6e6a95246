/*
 * Builds the inspector page of one plan object as rows grouped into sections: its expected time
 * and late start, then, where the object's type allows them, its work assignments and its material
 * usages. The model is assembled from the current object, and its rows carry closures that dress
 * the cell, answer a tap or commit an insert or delete. Commits meet in one method, which opens a
 * detail page, adds a record, or clears or removes what is there. Sections are addressed by
 * logical kind there, because their position in the table depends on the object's type. The edit
 * permission is checked while rows are built and again in the handlers that change data.
 */
#include "inspector/kivProjectPageDelegate.h"

#include "core/Vocabulary.h"
#include "core/kivAssignment.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "inspector/InspectorArtwork.h"
#include "inspector/kivAssignmentController.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivCardParmLateStartController.h"
#include "inspector/kivCardParmTimeController.h"
#include "inspector/kivMaterialComposedUsageController.h"
#include "inspector/kivMaterialUsageController.h"
#include "management/kivMaterialResourceIconView.h"
#include "management/kivWorkResourceIconView.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::CellSelectionStyle;
using platform::ui::CellStyle;
using platform::ui::TableViewCell;

namespace project_page {

// Cells are recycled by these identifiers, and the tagged subviews stay inside a recycled cell.
// Rows with a different subview layout therefore need an identifier of their own.
constexpr const char* kValueCell = "KivCardParmTimeCell";
constexpr const char* kAddCell = "KivCardPortCell";
constexpr const char* kAssignmentCell = "KivCardTypeResCell";
constexpr const char* kMaterialCell = "KivCardTypeMtResCell";
constexpr const char* kLateStartImage = "cardLateStart.png";
constexpr double kFallbackWidth = 320;
// The expected time of an object without an estimate.
constexpr double kNoExpectedTime = -1.0;

platform::gfx::Color darkText() { return platform::gfx::Color::white(0.2); }
platform::gfx::Color gray() { return platform::gfx::Color::white(0.5); }
platform::gfx::Color purple() { return platform::gfx::Color::rgba(0.5, 0, 0.5); }

// A cell that has not been laid out yet can report a width of zero. The label frames are computed
// from this width by subtraction, such as w - 130, so a zero would make them negative.
double contentWidth(TableViewCell& cell) {
    const double w = cell.contentView().bounds().width;
    return w > 0 ? w : kFallbackWidth;
}

// The label with this tag in the cell's content, made with `frame` the first time.
platform::ui::Label& tagLabel(TableViewCell& cell, int tag, const platform::Rect& frame, const platform::gfx::Font& font,
                              bool flexible) {
    // Frame, font and resizing mask apply only when the label is made; a recycled cell returns the
    // label it already has. Whatever differs from row to row, such as text, colour or a varying
    // frame, must be set by the caller after this call.
    auto& content = cell.contentView();
    if (auto* found = dynamic_cast<platform::ui::Label*>(content.viewWithTag(tag))) return *found;
    auto label = std::make_shared<platform::ui::Label>(frame);
    label->setTag(tag);
    label->setFont(font);
    label->setBackgroundColor(platform::gfx::Color::clear());
    if (flexible) label->setAutoresizingMask(platform::ui::FlexibleWidth);
    content.addSubview(label);
    return *label;
}

// Same find-or-make scheme as tagLabel for other view classes: the constructor arguments are used
// once and ignored afterwards. Within one cell kind a tag must stay with one class, because a view
// of another class under that tag fails the cast and leads to a new view being added.
template <class View, class... Args>
View& tagView(TableViewCell& cell, int tag, Args&&... args) {
    auto& content = cell.contentView();
    if (auto* found = dynamic_cast<View*>(content.viewWithTag(tag))) return *found;
    auto view = std::make_shared<View>(std::forward<Args>(args)...);
    view->setTag(tag);
    content.addSubview(view);
    return *view;
}

// A missing resource and a resource without a name are told apart: the first shows the localized
// "[undefined]", the second an empty string.
std::string resourceName(const OptString& name, bool hasResource) {
    if (!hasResource) return platform::localized("[undefined]");
    return name.value_or("");
}

// The row that offers to add a value or a record.
InspectorRow addRow(const std::string& key, const std::string& image) {
    InspectorRow row;
    row.text = platform::localized(key);
    row.image = image;
    row.reuseIdentifier = kAddCell;
    row.style = CellStyle::Subtitle;
    row.selectionStyle = CellSelectionStyle::None;
    row.shrinks = true;
    row.textColor = darkText();
    row.accessory = row.editingAccessory = AccessoryType::DisclosureIndicator;
    row.height = kivProjectPageDelegate::kRowHeight;
    return row;
}

}  // namespace project_page

namespace pp = project_page;

kivProjectPageDelegate::kivProjectPageDelegate(std::weak_ptr<PageInspector> inspector)
    : kivInspectorPageDelegate(std::move(inspector)) {}

// Comments, diagrams, time buffers and proxies take no assignments, and neither does a page
// without an object.
bool kivProjectPageDelegate::isCanBeAssined() const {
    auto obj = object();
    if (!obj) return false;
    const int32_t type = obj->kivType();
    return type != ObjectTypeComment && type != ObjectTypeDiagram && type != ObjectTypeTimeBuffer &&
           type != ObjectTypeProxy;
}

// The order of the test matters: isCanBeAssined is false when there is no object, so obj is not
// dereferenced then. Groups can have assignments but no materials.
bool kivProjectPageDelegate::isCanUseMaterials() const {
    auto obj = object();
    return isCanBeAssined() && obj->kivType() != ObjectTypeGroup;
}

// Turns a table position into a logical section. For an ordinary object 0, 1, 2 become time, work,
// materials; for a group only 0 and 1 are in use; for a comment only 0. A position that matches
// nothing falls back to the time section.
long kivProjectPageDelegate::sectionForSection(long section) const {
    const bool assigned = isCanBeAssined();
    if (section == 0) return kTimeSection;
    if (section == 1 && assigned) return kWorkSection;
    if (section == (assigned ? 2 : 1) && isCanUseMaterials()) return kMaterialSection;
    return kTimeSection;
}

// The count must agree with sectionForSection, which is asked once per position. An ordinary
// object gets 2 + 1 = 3 sections, a group 2, a comment 1. Without an object both tests are false,
// so the count is 1 and that section stays empty.
InspectorPageModel kivProjectPageDelegate::model() {
    InspectorPageModel m;
    auto obj = object();
    const long count = (isCanBeAssined() ? 2 : 1) + (isCanUseMaterials() ? 1 : 0);
    for (long section = 0; section < count; ++section) {
        if (!obj) {
            m.emplace_back();
            continue;
        }
        switch (sectionForSection(section)) {
            case kWorkSection: m.push_back(workSection(*obj)); break;
            case kMaterialSection: m.push_back(materialSection(*obj)); break;
            default: m.push_back(timeSection(*obj)); break;
        }
    }
    if (m.empty()) m.emplace_back();  // no object: one empty section
    return m;
}

// The section has two fixed rows, expected time at index 0 and late start at index 1. commitRow
// relies on these indexes, so a row added or moved here has to be matched there.
InspectorSection kivProjectPageDelegate::timeSection(kivObject& obj) {
    InspectorSection s;
    const bool canEdit = isCanEdit();
    auto valueRow = [&](const char* key, std::string detail, const std::string& image) {
        InspectorRow row;
        row.text = platform::localized(key);
        row.detail = std::move(detail);
        row.image = image;
        row.style = CellStyle::Value1;
        row.reuseIdentifier = pp::kValueCell;
        row.selectionStyle = CellSelectionStyle::None;
        row.textColor = pp::darkText();
        row.accessory = canEdit ? AccessoryType::DisclosureIndicator : AccessoryType::None;
        row.editingAccessory = AccessoryType::DisclosureIndicator;
        row.height = kRowHeight;
        return row;
    };

    // Three cases share this row: an existing time is shown as a value, a missing one on an
    // editable card becomes the offer to add it, and a missing one on a locked card reads "no
    // time".
    const bool hasTime = obj.isHaveExpectedTime();
    InspectorRow time = hasTime || !canEdit
                            ? valueRow("Expected time",
                                       hasTime ? obj.objectTimeString() : platform::localized("no time"), "")
                            : pp::addRow("Add expected time", "");
    // A locked card offers no editing control, not even a swipe to delete.
    time.canEdit = canEdit;
    // The style follows the data: a set value can be deleted, a missing one inserted. It does not
    // look at the permission, which canEdit on the row covers.
    time.editingStyle = hasTime ? CellEditingStyle::Delete : CellEditingStyle::Insert;
    time.commit = [this](CellEditingStyle style) { commitRow(style, kTimeSection, 0); };
    // The permission is read at the moment of the tap, not captured when the row was built, so a
    // change in between is respected.
    time.select = [this] {
        if (isCanEdit()) openParameterTime();
    };
    s.rows.push_back(std::move(time));

    // Zero stands for no late start. commitRow writes the same zero to delete it, which turns this
    // row back into the offer to add one.
    const bool hasLateStart = obj.lateStartTime() != 0;
    InspectorRow late = hasLateStart || !canEdit
                            ? valueRow("Late start",
                                       hasLateStart ? obj.objectLateStartTimeString() : platform::localized("no time"),
                                       pp::kLateStartImage)
                            : pp::addRow("Add late start time", pp::kLateStartImage);
    late.canEdit = canEdit;
    late.editingStyle = hasLateStart ? CellEditingStyle::Delete : CellEditingStyle::Insert;
    late.commit = [this](CellEditingStyle style) { commitRow(style, kTimeSection, 1); };
    late.select = [this] {
        if (isCanEdit()) openParameterLateStart();
    };
    s.rows.push_back(std::move(late));
    return s;
}

// An assignment can be the object's own or come from its parent diagram or a group. The inherited
// ones are listed in grey with a note on their origin, and they have neither a disclosure arrow
// nor a delete control, since they are not this object's to change.
InspectorRow kivProjectPageDelegate::assignmentRow(const std::shared_ptr<kivAssignment>& assignment, bool canEdit) {
    const bool own = assignment->subtype() == kivAssignment::kOwn;
    auto resource = assignment->resource();
    InspectorRow row;
    row.style = CellStyle::Default;
    row.reuseIdentifier = pp::kAssignmentCell;
    row.selectionStyle = CellSelectionStyle::None;
    row.height = kRowHeight;
    row.accessory = row.editingAccessory = own ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    row.canEdit = canEdit;
    row.editingStyle = own ? CellEditingStyle::Delete : CellEditingStyle::None;
    const std::string name = pp::resourceName(resource ? resource->name() : OptString{}, resource != nullptr);
    const std::string note = assignment->subtype() == kivAssignment::kFromParent ? platform::localized("diagramm assignment")
                             : assignment->subtype() == kivAssignment::kFromGroup ? platform::localized("group assignment")
                                                                                  : std::string();
    // Units are already a percentage and are printed without decimals, so 49.6 shows as "50%".
    const std::string units = platform::format("%.0f%%", assignment->units());
    // What the row says, for readers of the table (the default cell shows no detail).
    row.detail = note.empty() ? name : name + " (" + note + ")";
    const int32_t addMode = assignment->addMode();
    // The closure holds copies of the texts and modes and does not read the assignment again, so
    // the row shows the state at the time the model was built. It must set every varying property
    // on each run, because the cell may last have shown another assignment.
    row.customize = [resource, own, name, note, units, addMode](TableViewCell& cell) {
        const double w = pp::contentWidth(cell);
        auto& icon = pp::tagView<kivWorkResourceIconView>(cell, kIconTag, nullptr, platform::Rect{7, 7, 30, 30});
        icon.setWorkResource(resource);
        auto& nameLabel = pp::tagLabel(cell, kNameTag, {42, 5, w - 50, 20}, platform::gfx::Font::boldSystemFont(17), true);
        nameLabel.setText(name);
        nameLabel.setTextColor(own ? platform::gfx::Color::black() : pp::gray());
        auto& unitsLabel = pp::tagLabel(cell, kUnitsTag, {52, 24, 40, 17}, platform::gfx::Font::systemFont(12), false);
        unitsLabel.setTextColor(pp::purple());
        unitsLabel.setTextAlignment(platform::gfx::TextAlignment::Right);
        unitsLabel.setText(units);
        auto& noteLabel = pp::tagLabel(cell, kNoteTag, {100, 24, w - 130, 17}, platform::gfx::Font::systemFont(12), true);
        noteLabel.setTextColor(pp::gray());
        noteLabel.setText(note);
        auto& mode = pp::tagView<platform::ui::ImageView>(cell, kAddModeTag, platform::Rect{42, 27, 10, 10});
        // Multiply and exclusive have their own icons; every other mode shows the plain add icon.
        mode.setImage(inspectorArtwork(addMode == CalendarAddMultiply ? "camMultIcon.png"
                                       : addMode == CalendarAddExclusive ? "camMultAndAddIcon.png"
                                                                      : "camAddIcon.png"));
    };
    return row;
}

// Unlike inherited assignments, inherited usages keep the disclosure arrow, because
// openMaterialUsage has a page for them too. Deleting is still limited to the object's own usages.
InspectorRow kivProjectPageDelegate::materialRow(const std::shared_ptr<kivMaterialUsage>& usage, bool canEdit, bool editing) {
    const bool own = usage->subtype() == kivMaterialUsage::kOwn;
    auto resource = usage->resource();
    InspectorRow row;
    row.style = CellStyle::Default;
    row.reuseIdentifier = pp::kMaterialCell;
    row.selectionStyle = CellSelectionStyle::None;
    row.height = kRowHeight;
    row.accessory = row.editingAccessory = AccessoryType::DisclosureIndicator;
    row.canEdit = canEdit;
    row.editingStyle = own ? CellEditingStyle::Delete : CellEditingStyle::None;
    const std::string name = pp::resourceName(resource ? resource->name() : OptString{}, resource != nullptr);
    // An own usage has no marker. "[A]" means it comes through an assignment, and any other origin
    // is marked "[D]".
    const std::string marker = own                                                  ? std::string()
                               : usage->subtype() == kivMaterialUsage::kFromAssignment ? std::string("[A]")
                                                                                    : std::string("[D]");
    const std::string amount = usage->objectAmountString();
    const int32_t sign = usage->signColorType();
    row.detail = marker.empty() ? name + " " + amount : marker + " " + name + " " + amount;
    row.customize = [resource, own, name, marker, amount, sign, editing](TableViewCell& cell) {
        const double w = pp::contentWidth(cell);
        auto& badge = pp::tagView<kivMaterialResourceIconView>(cell, kIconTag, nullptr, platform::Rect{7, 7, 30, 30});
        // The colour first: the badge redraws when it gets its resource.
        badge.setColor(kivMaterialUsageController::badgeColor(sign));
        badge.setMtResource(resource);
        auto& amountLabel = pp::tagLabel(cell, kUnitsTag, {82, 24, w - 82, 19}, platform::gfx::Font::systemFont(14), true);
        // The frame is set again because tagLabel uses its frame only for a new label, while the
        // width changes with the editing state. At a content width of 320 the label ends at 82 +
        // 238 = 320 normally and at 82 + 218 = 300 while editing, which leaves 20 points free on
        // the right.
        amountLabel.setFrame({82, 24, w - (editing ? 102 : 82), 19});
        amountLabel.setTextColor(pp::purple());
        amountLabel.setTextAlignment(platform::gfx::TextAlignment::Right);
        amountLabel.setText(amount);
        auto& nameLabel = pp::tagLabel(cell, kNameTag, {42, 5, w - 50, 20}, platform::gfx::Font::boldSystemFont(17), true);
        nameLabel.setText(name);
        nameLabel.setTextColor(own ? platform::gfx::Color::black() : pp::gray());
        auto& markerLabel = pp::tagLabel(cell, kNoteTag, {42, 24, 20, 17}, platform::gfx::Font::systemFont(12), true);
        markerLabel.setTextColor(pp::gray());
        markerLabel.setText(marker);
    };
    return row;
}

InspectorRow kivProjectPageDelegate::addRow(const std::string& key, const std::string& image) { return pp::addRow(key, image); }

// Lists the assignments in the object's order, so row i is entry i of the list. The row for adding
// comes last, at index count, and exists only while the page is being edited with permission. A
// null list counts as empty.
InspectorSection kivProjectPageDelegate::workSection(kivObject& obj) {
    InspectorSection s;
    s.header = platform::localized("Work resources");
    const auto& list = obj.assignments();
    const long count = list ? static_cast<long>(list->size()) : 0;
    for (long i = 0; i < count; ++i) {
        const auto assignment = (*list)[static_cast<std::size_t>(i)];
        const bool own = assignment->subtype() == kivAssignment::kOwn;
        InspectorRow row = assignmentRow(assignment, isCanEdit());
        // The commit carries an index while the tap carries the record itself. The index holds
        // only as long as the list is unchanged, which is why deleteRecord checks its bounds again
        // and reloads the table after a removal.
        row.commit = [this, i](CellEditingStyle style) { commitRow(style, kWorkSection, i); };
        // Tapping an inherited assignment does nothing; only an own one has a page to open.
        row.select = [this, assignment, own] {
            if (object() && own) openAssignment(assignment);
        };
        s.rows.push_back(std::move(row));
    }
    if (isEditing() && isCanEdit()) {
        InspectorRow add = pp::addRow("Assign working resource", "");
        add.canEdit = true;
        add.editingStyle = CellEditingStyle::Insert;
        add.commit = [this, count](CellEditingStyle style) { commitRow(style, kWorkSection, count); };
        add.select = [this] { addAssignment(); };
        s.rows.push_back(std::move(add));
    }
    return s;
}

InspectorSection kivProjectPageDelegate::materialSection(kivObject& obj) {
    InspectorSection s;
    s.header = platform::localized("Material resources");
    const auto list = obj.materialUsages();
    const long count = list ? static_cast<long>(list->size()) : 0;
    // Read once so that the amount label's width in all rows and the presence of the add row rest
    // on the same editing state.
    const bool editing = isEditing();
    for (long i = 0; i < count; ++i) {
        const auto usage = (*list)[static_cast<std::size_t>(i)];
        InspectorRow row = materialRow(usage, isCanEdit(), editing);
        row.commit = [this, i](CellEditingStyle style) { commitRow(style, kMaterialSection, i); };
        // Own and inherited usages both open on a tap; openMaterialUsage chooses the page by
        // subtype.
        row.select = [this, usage] {
            if (object()) openMaterialUsage(usage);
        };
        s.rows.push_back(std::move(row));
    }
    if (editing && isCanEdit()) {
        InspectorRow add = pp::addRow("Add material resource", "");
        add.canEdit = true;
        add.editingStyle = CellEditingStyle::Insert;
        add.commit = [this, count](CellEditingStyle style) { commitRow(style, kMaterialSection, count); };
        add.select = [this] { addMaterialUsage(); };
        s.rows.push_back(std::move(add));
    }
    return s;
}

// Reloads every section after the first. The time section is left alone because its rows depend on
// the values and the permission, not on the editing state. An object with only that section gives
// an empty list, and then nothing is reloaded.
void kivProjectPageDelegate::reloadLists() {
    auto* table = tableView();
    if (table == nullptr) return;
    std::vector<long> lists;
    for (long section = 1; section < table->numberOfSections(); ++section) lists.push_back(section);
    if (!lists.empty()) table->reloadSections(lists, platform::ui::RowAnimation::Fade);
}

// Starting, saving and cancelling differ in nothing here. Inserts and deletes take effect on the
// object at once, so there is nothing to store or roll back, and cancelling does not undo them;
// the lists only have to show or drop their add rows.
void kivProjectPageDelegate::startEdit() { reloadLists(); }
void kivProjectPageDelegate::saveEdited() { reloadLists(); }
void kivProjectPageDelegate::cancelEdited() { reloadLists(); }

// Takes the logical section, not the table position. An insert creates no value here: for time it
// opens the matching page, and for the lists it goes to the add methods, which check the
// permission themselves.
void kivProjectPageDelegate::commitRow(CellEditingStyle style, long logical, long row) {
    auto obj = object();
    if (!obj) return;
    if (style == CellEditingStyle::Insert) {
        if (logical == kTimeSection) row == 0 ? openParameterTime() : openParameterLateStart();
        if (logical == kWorkSection) addAssignment();
        if (logical == kMaterialSection) addMaterialUsage();
        return;
    }
    if (style != CellEditingStyle::Delete || !isCanEdit()) return;  // a locked card keeps its values
    if (logical != kTimeSection) {
        deleteRecord(logical, row);
        return;
    }
    // Deleting a time means writing its "none" value: -1 for the expected time, 0 for the late
    // start. The first section is then reloaded so that the row changes from the value to the
    // offer to add one.
    if (row == 0) obj->setExpectedTime(pp::kNoExpectedTime);
    if (row == 1) obj->setLateStartTime(0);
    obj->setIsNeedSave(true);
    if (auto* table = tableView()) table->reloadSections({0}, platform::ui::RowAnimation::Fade);
}

// Expects a current object, which commitRow has checked. An index out of range or a record that is
// not the object's own ends the call before anything is removed, reloaded or announced.
void kivProjectPageDelegate::deleteRecord(long logical, long row) {
    auto obj = object();
    if (logical == kWorkSection) {
        const auto& list = obj->assignments();
        if (!list || row < 0 || row >= static_cast<long>(list->size())) return;
        // The entry is copied out of the list before the removal, so the call does not depend on a
        // list element that the removal itself may shift or drop.
        const auto assignment = (*list)[static_cast<std::size_t>(row)];
        if (assignment->subtype() != kivAssignment::kOwn) return;
        obj->removeAssignment(assignment);
    } else {
        const auto list = obj->materialUsages();
        if (!list || row < 0 || row >= static_cast<long>(list->size())) return;
        const auto usage = (*list)[static_cast<std::size_t>(row)];
        if (usage->subtype() != kivMaterialUsage::kOwn) return;
        obj->removeMaterialUsage(usage);
    }
    // The reload must follow the removal, since the rows below the removed one now stand for other
    // indexes. The host is told afterwards, with a delay, if it still exists.
    if (auto* table = tableView()) table->reloadData();
    if (auto host = kivDelegate()) host->objectChangedWithDelay(1.0);
}

void kivProjectPageDelegate::openParameterTime() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<kivCardParmTimeController>(kivDelegate()), true);
}

void kivProjectPageDelegate::openParameterLateStart() {
    if (auto* nav = navigationController())
        nav->pushViewController(std::make_shared<kivCardParmLateStartController>(kivDelegate()), true);
}

// The new assignment joins the object before its page opens, so it is in the list even if the user
// leaves that page without choosing anything. A record without a resource is listed as
// "[undefined]".
void kivProjectPageDelegate::addAssignment() {
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    auto assignment = kivAssignment::create();
    obj->addAssignment(assignment);
    openAssignment(assignment);
}

void kivProjectPageDelegate::openAssignment(const std::shared_ptr<kivAssignment>& assignment) {
    if (auto* nav = navigationController())
        nav->pushViewController(std::make_shared<kivAssignmentController>(assignment, kivDelegate(), isCanEdit()), true);
}

// Works like addAssignment but also requires a type that can use materials, so a group is refused
// here even though it accepts assignments.
void kivProjectPageDelegate::addMaterialUsage() {
    auto obj = object();
    // A locked card adds nothing, also when an insert reaches the page another way.
    if (!obj || !isCanUseMaterials() || !isCanEdit()) return;
    auto usage = kivMaterialUsage::create();
    obj->addMaterialUsage(usage);
    openMaterialUsage(usage);
}

// An own usage opens on the editing page, which receives the permission as it is now. A usage from
// an assignment or a diagram opens on the composed page, which is given no permission.
void kivProjectPageDelegate::openMaterialUsage(const std::shared_ptr<kivMaterialUsage>& usage) {
    if (!usage) return;
    auto* nav = navigationController();
    auto host = kivDelegate();
    if (nav == nullptr) return;
    if (usage->subtype() != kivMaterialUsage::kOwn)
        nav->pushViewController(std::make_shared<kivMaterialComposedUsageController>(usage, host), true);
    else
        nav->pushViewController(std::make_shared<kivMaterialUsageController>(usage, host, isCanEdit()), true);
    // Runs after each successful push, also when the usage is merely opened and not new. For a
    // usage just made by addMaterialUsage this is the call that tells the host about it.
    if (host) host->objectChanged();
}
