/*
 * Chooses the first page of the card's navigation stack from the state of the host's object, then
 * may push a further page for the requested stage. Without an object the card starts at the type
 * page, and with one it starts at the inspector.
 */
#include "inspector/kivCardController.h"

#include "core/Vocabulary.h"
#include "core/kivObject.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivCardTypeController.h"
#include "inspector/kivInspectorController.h"
#include "platform/ui/views/Look.h"

namespace card_controller {

bool isBlank(const OptString& text) { return !text || text->empty(); }

}  // namespace card_controller

std::shared_ptr<platform::ui::ViewController> kivCardController::rootFor(const std::weak_ptr<kivCardDelegate>& host,
                                                                       bool editing) {
    auto h = host.lock();
    auto obj = h ? h->object() : nullptr;
    if (!obj) return std::make_shared<kivCardTypeController>(host);
    const int32_t type = obj->kivType();
    // An object with neither name nor description opens for editing even if the caller passed
    // false; time buffers and proxies keep the caller's choice.
    if (type != ObjectTypeTimeBuffer && type != ObjectTypeProxy && card_controller::isBlank(obj->name()) &&
        card_controller::isBlank(obj->description()))
        editing = true;
    return std::make_shared<kivInspectorController>(host, editing);
}

kivCardController::kivCardController(std::weak_ptr<kivCardDelegate> host, bool editing, int32_t stage)
    : NavigationController(rootFor(host, editing)), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 500});
    setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
    auto inspector = std::dynamic_pointer_cast<kivInspectorController>(topViewController());
    auto h = kivDelegate();
    // The cast gives null when the root is the type page, and the stage is then ignored.
    if (inspector && h && h->object()) inspector->pushStage(stage);
}

void kivCardController::viewDidLoad() {
    NavigationController::viewDidLoad();
    view()->setBackgroundColor(platform::ui::look::groupedBackground());
}
