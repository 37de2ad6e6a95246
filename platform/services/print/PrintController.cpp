/*
 * Hands out print controllers through one ServiceChoice that make() and setFactory() share. It is
 * a function-local static, built at first use, so calls made during static initialisation find it
 * ready.
 */
#include "platform/services/print/PrintController.h"

#include "platform/services/ServiceChoice.h"
#include "platform/services/print/CupsPrintController.h"

namespace platform::services {
namespace {

ServiceChoice<PrintController>& choice() {
    static ServiceChoice<PrintController> c("PrintController", [] { return std::make_shared<CupsPrintController>(); });
    return c;
}

}  // namespace

std::shared_ptr<PrintController> PrintController::make() { return choice().make(); }
void PrintController::setFactory(Factory factory) { choice().setFactory(std::move(factory)); }

}  // namespace platform::services
