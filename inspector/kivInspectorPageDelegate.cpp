/*
 * Answers a table's questions from a model of sections and rows: each table callback calls model()
 * anew, finds its section or row and reads the answer from it or runs the handler stored there. No
 * model is kept between calls, so it must describe the same rows from one callback to the next
 * until the table is reloaded. cellForRow dresses a new or reused cell, and installControls adds
 * the row's switch, segments or editor. The inspector leads to the host and the host to the
 * object, so these lookups give null once a link is gone.
 */
#include "inspector/kivInspectorPageDelegate.h"

#include "core/kivObject.h"
#include "inspector/InspectorArtwork.h"
#include "inspector/PageInspector.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Format.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"

using platform::ui::CellEditingStyle;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

// Weak, because the inspector owns its page; a shared pointer back would keep both alive.
kivInspectorPageDelegate::kivInspectorPageDelegate(std::weak_ptr<PageInspector> inspector)
    : inspector_(std::move(inspector)) {}

kivInspectorPageDelegate::~kivInspectorPageDelegate() = default;

bool kivInspectorPageDelegate::isCanEdit() const {
    // A page whose inspector is gone may not edit, whereas an inspector whose host is gone still
    // answers true.
    auto i = inspector();
    return i && i->isCanEdit();
}

TableView* kivInspectorPageDelegate::tableView() const {
    // The table belongs to the inspector and the lock ends on return, so use the raw pointer at
    // once and do not store it. It is also null until the inspector's view has loaded.
    auto i = inspector();
    return i ? i->tableView() : nullptr;
}

std::shared_ptr<kivCardDelegate> kivInspectorPageDelegate::kivDelegate() const {
    auto i = inspector();
    return i ? i->kivDelegate() : nullptr;
}

platform::ui::NavigationController* kivInspectorPageDelegate::navigationController() const {
    auto i = inspector();
    return i ? i->navigationController() : nullptr;
}

void kivInspectorPageDelegate::updateEditedObject() {
    // Each call moves the report to the host back to 0.7 s from now.
    if (auto i = inspector()) i->updateEditedObject();
}

std::shared_ptr<kivObject> kivInspectorPageDelegate::object() const {
    auto host = kivDelegate();
    return host ? host->object() : nullptr;
}

bool kivInspectorPageDelegate::isEditing() const {
    auto* table = tableView();
    return table != nullptr && table->isEditing();
}

// One default section rather than an empty model, so numberOfSections gives 1 here.
InspectorPageModel kivInspectorPageDelegate::model() { return {InspectorSection{}}; }

// The result points into the model passed in, so callers keep that model in a named local while
// they use the row; with a temporary model the pointer would dangle after the statement. Negative
// indexes are refused before the cast, which would turn them into huge positive ones.
const InspectorRow* kivInspectorPageDelegate::rowAt(const InspectorPageModel& model, const IndexPath& indexPath) {
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(model.size())) return nullptr;
    const auto& rows = model[static_cast<std::size_t>(indexPath.section)].rows;
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return nullptr;
    return &rows[static_cast<std::size_t>(indexPath.row)];
}

long kivInspectorPageDelegate::numberOfSections(TableView&) { return static_cast<long>(model().size()); }

long kivInspectorPageDelegate::numberOfRows(TableView&, long section) {
    const auto m = model();
    if (section < 0 || section >= static_cast<long>(m.size())) return 0;
    return static_cast<long>(m[static_cast<std::size_t>(section)].rows.size());
}

std::shared_ptr<TableViewCell> kivInspectorPageDelegate::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    const auto m = model();
    const InspectorRow* row = rowAt(m, indexPath);
    if (row == nullptr) {
        // A row the page does not describe: the base's numbered cell.
        auto cell = tableView.dequeueReusableCell(InspectorPageCellIdentifier);
        if (!cell) {
            cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Subtitle, InspectorPageCellIdentifier);
            cell->textLabel().setFont(platform::gfx::Font::systemFont(InspectorPageTitleFontSize));
        }
        cell->textLabel().setText(platform::format("%li", indexPath.row));
        return cell;
    }
    // Three sources in order: a cell waiting for reuse, the row's own maker, then a plain cell of
    // the row's style, which also covers a maker that returns null.
    auto cell = tableView.dequeueReusableCell(row->reuseIdentifier);
    if (!cell && row->makeCell) cell = row->makeCell();
    if (!cell) cell = std::make_shared<TableViewCell>(row->style, row->reuseIdentifier);
    auto& label = cell->textLabel();
    // keepsStyleLook leaves the font and text colour as the cell came with them; line count,
    // shrinking and text are set regardless.
    if (!row->keepsStyleLook)
        label.setFont(row->bold ? platform::gfx::Font::boldSystemFont(row->fontSize)
                                : platform::gfx::Font::systemFont(row->fontSize));
    label.setNumberOfLines(row->lines);
    label.setAdjustsFontSizeToFitWidth(row->shrinks);
    label.setText(row->text);
    // A reused cell keeps the colour an earlier row gave it.
    if (!row->keepsStyleLook) label.setTextColor(row->textColor.value_or(platform::gfx::Color::black()));
    if (auto* detail = cell->detailTextLabel()) {
        // A former row's attributed text is cleared first. The new one is set last, after the
        // plain text and the colour, so that neither can overwrite its attributes.
        detail->setAttributedText(std::nullopt);
        detail->setText(row->attributedDetail ? row->attributedDetail->string() : row->detail);
        if (row->detailColor) detail->setTextColor(*row->detailColor);
        if (row->attributedDetail) detail->setAttributedText(row->attributedDetail);
    }
    cell->setShouldIndentWhileEditing(row->indentWhileEditing);
    cell->setShowsReorderControl(row->canMove);
    installControls(*cell, *row);
    // A row without an image clears the one a reused cell may still show.
    cell->imageView().setImage(row->image.empty() ? std::nullopt : inspectorArtwork(row->image));
    cell->setAccessoryType(row->accessory);
    cell->setEditingAccessoryType(row->editingAccessory);
    cell->setSelectionStyle(row->selectionStyle);
    // Runs last, so a row can override what was set above.
    if (row->customize) row->customize(*cell);
    return cell;
}

// The row's own views: the switch as the accessory view in both modes (a page in editing
// mode shows its switches too, enabled as the page allows), the segmented control and the
// editor in the content view (tags let a reused cell find them again).
void kivInspectorPageDelegate::installControls(TableViewCell& cell, const InspectorRow& row) {
    using platform::ui::Control;
    if (row.toggle) {
        auto sw = std::dynamic_pointer_cast<platform::ui::Switch>(cell.accessoryView());
        if (!sw) {
            sw = std::make_shared<platform::ui::Switch>();
            sw->setFrame({0, 0, sw->sizeThatFits({}).width, sw->sizeThatFits({}).height});
            cell.setAccessoryView(sw);
        }
        cell.setEditingAccessoryView(sw);
        // This page's former handler goes before the new value is set, so it cannot answer for the
        // old row, and handlers do not pile up as the cell is reused.
        sw->removeTarget(this, platform::ui::ControlEventValueChanged);
        sw->setOn(row.toggle->on);
        sw->setEnabled(row.toggle->enabled);
        // The lambda takes its own copy of the handler, because the row lives in cellForRow's
        // local model and is gone by the time the user moves the switch.
        auto changed = row.toggle->changed;
        sw->addTarget(
            this, [changed](Control& c) { if (changed) changed(static_cast<platform::ui::Switch&>(c).isOn()); },
            platform::ui::ControlEventValueChanged);
    } else if (std::dynamic_pointer_cast<platform::ui::Switch>(cell.accessoryView())) {
        // Removes just a switch; an accessory view of another kind stays.
        cell.setAccessoryView(nullptr);
        cell.setEditingAccessoryView(nullptr);
    }

    auto& content = cell.contentView();
    // The segments are built once per cell and found again by tag. Titles and controlTop are used
    // at that first build alone, and a row without segments does not remove them, so rows that
    // differ in these points need different reuse identifiers.
    if (row.segments) {
        // A cell not laid out yet has no width, so 320 is used: the control starts at 10 and is
        // 300 wide, and its flexible width lets it follow the cell later.
        const double width = content.bounds().width > 0 ? content.bounds().width : 320;
        auto* control = dynamic_cast<platform::ui::SegmentedControl*>(content.viewWithTag(kSegmentsTag));
        auto* caption = dynamic_cast<platform::ui::Label*>(content.viewWithTag(kCaptionTag));
        // Control and caption are made together, so one test serves both.
        if (control == nullptr) {
            auto made = std::make_shared<platform::ui::SegmentedControl>(
                row.segments->titles, platform::Rect{10, row.segments->controlTop, width - 20, 35});
            made->setTag(kSegmentsTag);
            made->setAutoresizingMask(platform::ui::FlexibleWidth);
            control = made.get();
            content.addSubview(made);
            auto text = std::make_shared<platform::ui::Label>(platform::Rect{10, 5, width - 20, 25});
            text->setTag(kCaptionTag);
            text->setFont(platform::gfx::Font::boldSystemFont(18));
            text->setAutoresizingMask(platform::ui::FlexibleWidth);
            caption = text.get();
            content.addSubview(text);
        }
        caption->setText(row.segments->caption);
        control->removeTarget(this, platform::ui::ControlEventValueChanged);
        control->setSelectedSegmentIndex(row.segments->selected);
        control->setEnabled(row.segments->enabled);
        auto changed = row.segments->changed;
        control->addTarget(
            this,
            [changed](Control& c) {
                if (changed) changed(static_cast<platform::ui::SegmentedControl&>(c).selectedSegmentIndex());
            },
            platform::ui::ControlEventValueChanged);
    }

    // The editor shown is the row's own: a reused cell gives up another row's.
    auto* shown = content.viewWithTag(kEditorTag);
    if (shown != nullptr && shown != row.editor.get()) shown->removeFromSuperview();
    // An editor already in this cell is left as it is. Otherwise it leaves the view that held it
    // and is fitted here with its insets on both sides: an inset of 10 in a width of 300 leaves
    // 280.
    if (row.editor && row.editor->superview() != &content) {
        row.editor->removeFromSuperview();
        const auto b = content.bounds();
        row.editor->setFrame({b.x + row.editorInsetX, b.y + row.editorInsetY, b.width - 2 * row.editorInsetX,
                              b.height - 2 * row.editorInsetY});
        row.editor->setTag(kEditorTag);
        row.editor->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        content.addSubview(row.editor);
    }
}

std::optional<std::string> kivInspectorPageDelegate::titleForHeader(TableView&, long section) {
    // nullopt stands both for a section without a header and for an index outside the model.
    const auto m = model();
    if (section < 0 || section >= static_cast<long>(m.size())) return std::nullopt;
    return m[static_cast<std::size_t>(section)].header;
}

std::optional<std::string> kivInspectorPageDelegate::titleForFooter(TableView&, long section) {
    const auto m = model();
    if (section < 0 || section >= static_cast<long>(m.size())) return std::nullopt;
    return m[static_cast<std::size_t>(section)].footer;
}

bool kivInspectorPageDelegate::canEditRow(TableView&, const IndexPath& indexPath) {
    const auto m = model();
    const InspectorRow* row = rowAt(m, indexPath);
    return row != nullptr && row->canEdit;
}

void kivInspectorPageDelegate::commitEditingStyle(TableView&, CellEditingStyle style, const IndexPath& indexPath) {
    // The handler may change the object behind the model; row stays valid meanwhile, since m is
    // this call's own copy.
    const auto m = model();
    const InspectorRow* row = rowAt(m, indexPath);
    if (row != nullptr && row->commit) row->commit(style);
}

std::optional<double> kivInspectorPageDelegate::heightForRow(TableView&, const IndexPath& indexPath) {
    const auto m = model();
    const InspectorRow* row = rowAt(m, indexPath);
    // A height that depends on the view's width is asked for again after a resize because the
    // inspector reloads the table on a new width.
    return row != nullptr ? row->height : std::nullopt;
}

std::optional<double> kivInspectorPageDelegate::heightForHeader(TableView&, long section) {
    const auto m = model();
    if (section < 0 || section >= static_cast<long>(m.size())) return std::nullopt;
    return m[static_cast<std::size_t>(section)].headerHeight;
}

bool kivInspectorPageDelegate::canMoveRow(TableView&, const IndexPath& indexPath) {
    const auto m = model();
    const InspectorRow* row = rowAt(m, indexPath);
    // The same flag sets the reorder control in cellForRow, so the two must be kept in step.
    return row != nullptr && row->canMove;
}

bool kivInspectorPageDelegate::shouldIndentWhileEditing(TableView&, const IndexPath& indexPath) {
    const auto m = model();
    const InspectorRow* row = rowAt(m, indexPath);
    // An unknown row indents, unlike in canEditRow and canMoveRow, which answer false for it.
    return row == nullptr || row->indentWhileEditing;
}

void kivInspectorPageDelegate::accessoryButtonTapped(TableView&, const IndexPath& indexPath) {
    const auto m = model();
    const InspectorRow* row = rowAt(m, indexPath);
    if (row != nullptr && row->accessoryTap) row->accessoryTap();
}

CellEditingStyle kivInspectorPageDelegate::editingStyleForRow(TableView&, const IndexPath& indexPath) {
    const auto m = model();
    const InspectorRow* row = rowAt(m, indexPath);
    return row != nullptr ? row->editingStyle : CellEditingStyle::None;
}

void kivInspectorPageDelegate::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    // Deselected first, while the path still fits the table; a select handler that reloads the
    // rows could make it point elsewhere.
    tableView.deselectRow(indexPath, true);
    const auto m = model();
    const InspectorRow* row = rowAt(m, indexPath);
    if (row != nullptr && row->select) row->select();
}
