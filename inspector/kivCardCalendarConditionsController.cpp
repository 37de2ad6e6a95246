/*
 * Shows one block of localized explanatory text beside an image, in a single cell that is filled
 * afresh each time the table asks for it.
 */
#include "inspector/kivCardCalendarConditionsController.h"

#include "inspector/InspectorArtwork.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"

kivCardCalendarConditionsController::kivCardCalendarConditionsController()
    : TableViewController(platform::ui::TableViewStyle::Grouped) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Calendar event"));
}

std::shared_ptr<platform::ui::TableViewCell> kivCardCalendarConditionsController::cellForRow(
    platform::ui::TableView& tableView, const platform::ui::IndexPath&) {
    auto cell = tableView.dequeueReusableCell(CalendarConditionsCellIdentifier);
    if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::CellStyle::Default, CalendarConditionsCellIdentifier);
    // The row has no action, so it gives no highlight that would suggest one.
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    cell->textLabel().setFont(platform::gfx::Font::systemFont(16));
    // The row height is fixed, so the text is capped at nine lines instead of growing without
    // limit.
    cell->textLabel().setNumberOfLines(9);
    // The argument is a lookup key and must match the string table letter for letter.
    cell->textLabel().setText(platform::localized("Calendar event conditon description"));
    cell->imageView().setImage(inspectorArtwork("infoCubeWhite.png"));
    return cell;
}
