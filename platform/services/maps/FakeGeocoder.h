#pragma once
// A geocoder for tests: answers from tables the test fills (an address or a coordinate not
// in them finds nothing, with kGeocodeErrorNoResult), on the main loop, and keeps the
// requests.
#include <map>
#include <utility>

#include "platform/services/maps/Geocoder.h"

namespace platform::services {

class FakeGeocoder : public Geocoder {
public:
    void geocodeAddressString(const std::string& address, Completion completion) override;
    void reverseGeocodeLocation(Coordinate location, Completion completion) override;

    std::map<std::string, std::vector<Placemark>> forward;
    std::map<std::pair<double, double>, std::vector<Placemark>> reverse;  // (latitude, longitude)
    std::vector<std::string> requests;  // addresses, and "lat,lon" for reverse look-ups
};

}  // namespace platform::services
