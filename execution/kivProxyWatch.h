#pragma once
// The single watch of proxies and their masters.
#include <memory>

class kivObject;

class kivProxyWatch {
public:
    static kivProxyWatch* proxyWatch();
    void removeObject(const std::shared_ptr<kivObject>& obj);
    void releaseWeakObject(const kivObject* obj);
};
