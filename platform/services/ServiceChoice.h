#pragma once
// Which implementation of a service the process makes: the standard one, unless a test or
// a host installed another factory. resetProcessState() restores the standard one.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/runtime/Reset.h"

namespace platform::services {

template <class Service>
class ServiceChoice {
public:
    using Factory = std::function<std::shared_ptr<Service>()>;

    ServiceChoice(std::string key, Factory standard) : standard_(std::move(standard)) {
        registerReset("services." + key, [this] { setFactory(nullptr); });
    }

    std::shared_ptr<Service> make() const {
        Factory factory;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            factory = factory_ ? factory_ : standard_;
        }
        return factory();
    }
    // Empty: the standard implementation again.
    void setFactory(Factory factory) {
        std::lock_guard<std::mutex> lock(mutex_);
        factory_ = std::move(factory);
    }

private:
    mutable std::mutex mutex_;
    Factory standard_;
    Factory factory_;
};

}  // namespace platform::services
