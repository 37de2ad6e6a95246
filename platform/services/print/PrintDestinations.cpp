/*
 * Hands out the print service, with CupsDestinations as the default. Its ServiceChoice is separate
 * from the one for print controllers, so setting a factory here replaces the queues and leaves the
 * controllers alone.
 */
#include "platform/services/print/PrintDestinations.h"

#include "platform/services/ServiceChoice.h"
#include "platform/services/print/CupsDestinations.h"

namespace platform::services {
namespace {

ServiceChoice<PrintDestinations>& destinationChoice() {
    static ServiceChoice<PrintDestinations> c("PrintDestinations", [] { return std::make_shared<CupsDestinations>(); });
    return c;
}

}  // namespace

std::shared_ptr<PrintDestinations> PrintDestinations::make() { return destinationChoice().make(); }
void PrintDestinations::setFactory(Factory factory) { destinationChoice().setFactory(std::move(factory)); }

}  // namespace platform::services
