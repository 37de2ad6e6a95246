#include "inspector/kivCardCalendarConditionsController.h"

#include "platform/foundation/text/Localization.h"

// SEAM: kivCardCalendarConditionsController (its text row is not built yet: an empty card with its title)
kivCardCalendarConditionsController::kivCardCalendarConditionsController()
    : TableViewController(platform::ui::TableViewStyle::Grouped) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Calendar event"));
}
