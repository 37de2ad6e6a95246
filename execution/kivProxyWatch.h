#pragma once
// The single watch of proxies and their masters.
#include <cstdint>
#include <memory>
#include <optional>

class kivObject;

class kivProxyWatch {
public:
    static kivProxyWatch* proxyWatch();
    // Joins the proxies stored in the database to their masters.
    void initFromBase();
    void removeObject(const std::shared_ptr<kivObject>& obj);
    void releaseWeakObject(const kivObject* obj);
    // A master or proxy whose run changed in that mode.
    void resetObject(const std::shared_ptr<kivObject>& obj, int32_t mode);
    // The start date to use for the object proposed to start on runDate; none when it must
    // not start.
    std::optional<double> checkObject(const std::shared_ptr<kivObject>& obj, const std::optional<double>& runDate,
                                      bool free, int32_t mode);
};
