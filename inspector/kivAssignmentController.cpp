#include "inspector/kivAssignmentController.h"

#include "core/kivAssignment.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"

// SEAM: kivAssignmentController (its rows are not built yet: an empty card with its title)
kivAssignmentController::kivAssignmentController(std::shared_ptr<kivAssignment> assignment,
                                                 std::weak_ptr<kivCardDelegate> host, bool isCanEdit)
    : TableViewController(platform::ui::TableViewStyle::Grouped),
      assignment_(std::move(assignment)),
      kivDelegate_(std::move(host)),
      isCanEdit_(isCanEdit) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Assignment"));
}
