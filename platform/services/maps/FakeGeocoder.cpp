/*
 * Looks each request up in the test's tables and passes what it finds to dispatchMain through
 * answer.
 */
#include "platform/services/maps/FakeGeocoder.h"

#include "platform/foundation/runtime/RunLoop.h"

namespace platform::services {
namespace {

void answer(const Geocoder::Completion& completion, std::vector<Placemark> places) {
    if (!completion) return;
    dispatchMain([completion, places = std::move(places)] {
        // A table entry with an empty list counts as not found too.
        if (places.empty()) completion({}, GeocodeError{kGeocodeErrorNoResult, "No place was found."});
        else completion(places, std::nullopt);
    });
}

}  // namespace

void FakeGeocoder::geocodeAddressString(const std::string& address, Completion completion) {
    requests.push_back(address);
    auto it = forward.find(address);
    answer(completion, it == forward.end() ? std::vector<Placemark>{} : it->second);
}

void FakeGeocoder::reverseGeocodeLocation(Coordinate location, Completion completion) {
    // to_string writes six decimals: 1.5 and 2 are kept as "1.500000,2.000000".
    requests.push_back(std::to_string(location.latitude) + "," + std::to_string(location.longitude));
    // The key must equal both doubles exactly; nearby coordinates do not match.
    auto it = reverse.find({location.latitude, location.longitude});
    answer(completion, it == reverse.end() ? std::vector<Placemark>{} : it->second);
}

}  // namespace platform::services
