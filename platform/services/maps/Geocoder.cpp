/*
 * Holds the process-wide choice of geocoder and the fallback one. make and setFactory share one
 * static ServiceChoice; both look-ups of the fallback end in unavailable, which passes an error to
 * dispatchMain.
 */
#include "platform/services/maps/Geocoder.h"

#include "platform/foundation/runtime/RunLoop.h"
#include "platform/services/ServiceChoice.h"

namespace platform::services {
namespace {

ServiceChoice<Geocoder>& choice() {
    // Built on first use, so setFactory may come before make.
    static ServiceChoice<Geocoder> c("Geocoder", [] { return std::make_shared<UnavailableGeocoder>(); });
    return c;
}

void unavailable(const Geocoder::Completion& completion) {
    if (!completion) return;
    // Captured by value, since the caller's completion may be gone when this runs.
    dispatchMain([completion] {
        completion({}, GeocodeError{kGeocodeErrorUnavailable, "Finding places is not available on this computer."});
    });
}

}  // namespace

std::shared_ptr<Geocoder> Geocoder::make() { return choice().make(); }
void Geocoder::setFactory(Factory factory) { choice().setFactory(std::move(factory)); }

void UnavailableGeocoder::geocodeAddressString(const std::string&, Completion completion) { unavailable(completion); }
void UnavailableGeocoder::reverseGeocodeLocation(Coordinate, Completion completion) { unavailable(completion); }

}  // namespace platform::services
