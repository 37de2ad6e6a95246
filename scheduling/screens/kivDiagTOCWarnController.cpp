/*
 * Keeps the hinted element, its mode and the host from construction, and hands them to a new
 * display view when the view is loaded; that view's frame and the preferred content size share the
 * same constants.
 */
#include "scheduling/screens/kivDiagTOCWarnController.h"

#include "scheduling/screens/kivDiagTOCWarnDisplayView.h"

namespace {
constexpr double kWidth = 320, kHeight = 150;
}  // namespace

kivDiagTOCWarnController::kivDiagTOCWarnController(HintedElement object, int64_t mode,
                                                   std::shared_ptr<TOCHintHost> view)
    : object_(std::move(object)), mode_(mode), parent_(std::move(view)) {
    setPreferredContentSize(platform::Size{kWidth, kHeight});
}

void kivDiagTOCWarnController::loadView() {
    setView(std::make_shared<kivDiagTOCWarnDisplayView>(platform::Rect{0, 0, kWidth, kHeight}, object_, mode_,
                                                        parent_));
}
