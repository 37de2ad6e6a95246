// Deletion by touch: in the delete mode the finger picks the candidate (a link before an
// object, see the touch handlers); a selection set is the candidate when the mode was switched
// on while it existed. The candidate is confirmed in an action sheet anchored near it.
//
// Rules that hold: the candidate is the edited link, else the edited object, else the set;
// the sheet offers exactly "Cancel" and the destructive "Delete"; either answer ends the delete
// mode in mode 1 ("Delete" through the delete command, one undo step; "Cancel" releasing the
// candidate), and the delegate is told, so the screen's mode control shows mode 1 too. While
// the sheet is open the canvas stays in mode 9 with the candidate selected.
#include <algorithm>
#include <cmath>

#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/ShownName.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "core/kivObjectSet.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/AlertController.h"

namespace {
constexpr const char* kSureDeleteLinkKey = "Sure delete link: %@-%@?";
constexpr const char* kNoTargetKey = "***";
constexpr const char* kSureDeleteObjectKey = "Sure delete object: %@?";
constexpr const char* kSureDeleteSetKey = "Sure delete selected objects";
constexpr const char* kCancelKey = "Cancel";
constexpr const char* kDeleteKey = "Delete";
// The anchor on a link's middle segment reaches this far beyond it.
constexpr double kLinkAnchorMargin = 12;

// An unnamed object is named by its type.
std::string deletionName(const std::shared_ptr<kivObject>& obj) { return obj ? shownName(*obj).text : ""; }

// The rectangle around the link's middle segment; the source's rectangle for a link of fewer
// than two points.
platform::Rect deletionLinkAnchor(const kivLink& link) {
    const int64_t n = link.count();
    if (n >= 2 && link.points() != nullptr) {
        const int64_t m = n / 2;
        // Single precision, as the points are stored.
        const auto px = static_cast<float>(link.points()[m - 1].point.x), py = static_cast<float>(link.points()[m - 1].point.y);
        const auto qx = static_cast<float>(link.points()[m].point.x), qy = static_cast<float>(link.points()[m].point.y);
        return {std::min(px, qx) - kLinkAnchorMargin, std::min(py, qy) - kLinkAnchorMargin,
                std::abs(qx - px) + 2 * kLinkAnchorMargin, std::abs(qy - py) + 2 * kLinkAnchorMargin};
    }
    return link.from() ? link.from()->rect() : platform::Rect{};
}
}  // namespace

bool kivDiagView::deleteAction() {
    if (editMode_ != EditModeDelete) return false;
    std::string title;
    platform::Rect anchor;
    if (editedLink_) {
        const std::string to =
            editedLink_->to() ? deletionName(editedLink_->to()) : platform::localized(kNoTargetKey);
        title = platform::format(platform::localized(kSureDeleteLinkKey), deletionName(editedLink_->from()), to);
        anchor = deletionLinkAnchor(*editedLink_);
    } else if (editedObject_) {
        title = platform::format(platform::localized(kSureDeleteObjectKey), deletionName(editedObject_));
        anchor = editedObject_->rect();
    } else if (editedSet_) {
        title = platform::localized(kSureDeleteSetKey);
        anchor = editedSet_->rect();
    } else {
        return false;
    }
    auto sheet = std::make_shared<platform::ui::ActionSheet>(title, platform::localized(kCancelKey),
                                                             platform::localized(kDeleteKey));
    // An answer that comes after the canvas is gone does nothing.
    std::weak_ptr<platform::ui::View> canvas = weak_from_this();
    sheet->clickedButtonAtIndex = [canvas](int index) {
        if (auto self = canvas.lock()) static_cast<kivDiagView*>(self.get())->actionSheetClickedButtonAtIndex(index);
    };
    deleteSheet_ = sheet;
    deleteSheetAnchor_ = anchor;
    sheet->showFromRect(anchor, this, true);
    return true;
}

void kivDiagView::actionSheetClickedButtonAtIndex(int index) {
    auto sheet = std::move(deleteSheet_);
    deleteSheet_.reset();
    if (!sheet) return;
    if (index == sheet->destructiveButtonIndex()) {
        deleteSelected();
    } else if (index == sheet->cancelButtonIndex()) {
        cancelCurrentMode();
        // The delete mode has ended: the screen's mode control shows the mode in effect.
        if (delegate_ != nullptr) delegate_->editModeChanged();
    }
}
