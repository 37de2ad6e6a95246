#pragma once
// Turning addresses into places and back. There is no geocoding service on the desktop:
// the standard geocoder answers every request with kGeocodeErrorUnavailable, which is the
// callers' failure path; tests script answers with FakeGeocoder. Answers come on the main
// loop, never during the call.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/maps/MapGeometry.h"

namespace platform::services {

struct Placemark {
    Coordinate coordinate;
    double horizontalAccuracy = -1;  // metres; negative: unknown
    std::string name;
    std::string thoroughfare, subThoroughfare;
    std::string locality, subLocality;
    std::string administrativeArea, subAdministrativeArea;
    std::string country, postalCode;
};

struct GeocodeError {
    int code = 0;
    std::string localizedDescription;
};

// Codes of GeocodeError.
inline constexpr int kGeocodeErrorUnavailable = 2;
inline constexpr int kGeocodeErrorNoResult = 8;

class Geocoder {
public:
    using Completion = std::function<void(const std::vector<Placemark>& places, const std::optional<GeocodeError>& error)>;
    using Factory = std::function<std::shared_ptr<Geocoder>()>;

    virtual ~Geocoder() = default;
    virtual void geocodeAddressString(const std::string& address, Completion completion) = 0;
    virtual void reverseGeocodeLocation(Coordinate location, Completion completion) = 0;

    static std::shared_ptr<Geocoder> make();
    static void setFactory(Factory factory);
};

// The desktop's geocoder: never available.
class UnavailableGeocoder : public Geocoder {
public:
    void geocodeAddressString(const std::string& address, Completion completion) override;
    void reverseGeocodeLocation(Coordinate location, Completion completion) override;
};

}  // namespace platform::services
