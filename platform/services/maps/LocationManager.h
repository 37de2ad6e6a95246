#pragma once
// The user's position and the permission to use it. The desktop has no position source:
// the "when in use" request, made only while the status is undecided, moves it to denied,
// and no location is ever known. A test (or a host with a source) sets a status and a
// position; the location callback runs on each new position.
#include <functional>
#include <optional>

#include "platform/services/maps/MapGeometry.h"

namespace platform::services {

enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, AuthorizedAlways = 3, AuthorizedWhenInUse = 4 };

class LocationManager {
public:
    AuthorizationStatus authorizationStatus() const { return status_; }
    void requestWhenInUseAuthorization() {
        if (status_ == AuthorizationStatus::NotDetermined) setAuthorizationStatus(AuthorizationStatus::Denied);
    }
    const std::optional<Coordinate>& location() const { return location_; }

    std::function<void(AuthorizationStatus)> didChangeAuthorization;
    std::function<void(Coordinate)> didUpdateLocation;

    // --- the position source's side ---
    void setAuthorizationStatus(AuthorizationStatus status) {
        if (status == status_) return;
        status_ = status;
        if (didChangeAuthorization) didChangeAuthorization(status);
    }
    void setLocation(Coordinate location) {
        location_ = location;
        if (didUpdateLocation) didUpdateLocation(location);
    }

private:
    AuthorizationStatus status_ = AuthorizationStatus::NotDetermined;
    std::optional<Coordinate> location_;
};

}  // namespace platform::services
