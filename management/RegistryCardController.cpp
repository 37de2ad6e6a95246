/*
 * Builds and refills the table rows that the registry cards show, with small helpers for texts and
 * picked images. A row is built once with its views tagged, and later calls find those views by
 * tag to put in the current text. Rows for viewing come from the table's pool, while a row for
 * editing lives in a slot that the caller owns.
 */
#include "management/RegistryCardController.h"

#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Label.h"

namespace registry_card {

using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Font;
using platform::ui::Label;
using platform::ui::TableViewCell;
using platform::ui::TextField;

// Only a text of length zero counts as empty; one made of spaces is kept as it is.
std::optional<std::string> nonEmpty(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

std::shared_ptr<TableViewCell> reuse(platform::ui::TableView& tableView, const char* identifier,
                                     platform::ui::CellStyle style) {
    auto cell = tableView.dequeueReusableCell(identifier);
    if (!cell) cell = std::make_shared<TableViewCell>(style, identifier);
    return cell;
}

std::shared_ptr<platform::Image> pickedImage(const platform::ui::ImagePickerInfo& info) {
    const auto& picked = info.editedImage ? info.editedImage : info.originalImage;
    return picked ? std::make_shared<platform::Image>(*picked) : nullptr;
}

std::shared_ptr<Label> addLabel(TableViewCell& cell, const Rect& frame, const Font& font, int tag) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(font);
    label->setBackgroundColor(Color::clear());
    label->setAutoresizingMask(platform::ui::FlexibleWidth);
    label->setTag(tag);
    cell.contentView().addSubview(label);
    return label;
}

std::shared_ptr<TextField> addField(TableViewCell& cell, const Rect& frame, const Font& font, const char* placeholder,
                                    int tag, const std::shared_ptr<platform::ui::TextFieldDelegate>& delegate) {
    auto field = std::make_shared<TextField>(frame);
    field->setFont(font);
    field->setPlaceholder(platform::localized(placeholder));
    field->setClearButtonMode(platform::ui::TextFieldViewMode::Always);
    field->setAutoresizingMask(platform::ui::FlexibleWidth);
    field->setBackgroundColor(Color::clear());
    field->setDelegate(delegate);
    field->setTag(tag);
    cell.contentView().addSubview(field);
    return field;
}

namespace {

std::shared_ptr<TableViewCell> makeTextRow(const std::string& identifier, const TextRow& row) {
    auto cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, identifier);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    auto title = addLabel(*cell, {10, 10, row.column - 20, 25}, Font::boldSystemFont(16), row.titleTag);
    // Undoes the flexible width set by addLabel, so the title column keeps its width when the cell
    // grows. With a column of 100 the title runs from 10 to 90.
    title->setAutoresizingMask(0);
    title->setTextAlignment(platform::gfx::TextAlignment::Right);
    if (row.titleShrinks) {
        title->setAdjustsFontSizeToFitWidth(true);
        title->setMinimumScaleFactor(0.5);
    }
    return cell;
}

// The label and the text field both take their frame from here. With a column of 100, an inset of
// 5, a right margin of 15 and content 320 wide, x is 105 and the width 205: the inset moves the
// text without narrowing it.
Rect textFrame(const TableViewCell& cell, const TextRow& row, double y) {
    const double x = row.column + row.fieldInset;
    return {x, y, cell.contentView().bounds().width - row.column - row.rightMargin, 25};
}

}  // namespace

std::shared_ptr<TableViewCell> textRowCell(platform::ui::TableView& tableView, const TextRow& row,
                                           const std::optional<std::string>& value) {
    // Taking only a cell that has both labels is what lets the lines below use part without a null
    // check.
    auto cell = tableView.dequeueReusableCell(
        row.identifier, [&row](TableViewCell& c) { return part<Label>(c, row.titleTag) && part<Label>(c, row.tag); });
    if (!cell) {
        cell = makeTextRow(row.identifier, row);
        addLabel(*cell, textFrame(*cell, row, 10), Font::systemFont(16), row.tag);
    }
    part<Label>(*cell, row.titleTag)->setText(platform::localized(row.title));
    part<Label>(*cell, row.tag)->setText(value.value_or(""));
    return cell;
}

// Each slot must serve one row: the tags, placeholder and delegate are taken when the cell is
// made, and a later call with other tags would not find its views.
std::shared_ptr<TableViewCell> textRowEditCell(std::shared_ptr<TableViewCell>& kept, const TextRow& row,
                                               const std::optional<std::string>& value,
                                               const std::shared_ptr<platform::ui::TextFieldDelegate>& delegate) {
    if (!kept) {
        kept = makeTextRow(row.editIdentifier, row);
        auto field = addField(*kept, textFrame(*kept, row, 11), Font::systemFont(16), row.placeholder, row.tag, delegate);
        if (!row.capitals) field->setAutocapitalizationType(platform::ui::AutocapitalizationType::None);
    }
    part<Label>(*kept, row.titleTag)->setText(platform::localized(row.title));
    // Replaces whatever the field holds, so text typed but not yet stored is lost if the row is
    // asked for again.
    part<TextField>(*kept, row.tag)->setText(value.value_or(""));
    return kept;
}

}  // namespace registry_card
