#pragma once
// A point of the polygon layer: signed 64-bit integer coordinates, as the clipping library
// keeps them (no scaling; callers convert drawing units themselves).
#include <cstdint>
#include <memory>
#include <string>

class VtxPoint {
public:
    VtxPoint(int64_t x, int64_t y) : x_(x), y_(y) {}
    static std::shared_ptr<VtxPoint> pointWithX(int64_t x, int64_t y) { return std::make_shared<VtxPoint>(x, y); }

    int64_t x() const { return x_; }
    void setX(int64_t v) { x_ = v; }
    int64_t y() const { return y_; }
    void setY(int64_t v) { y_ = v; }
    // "(x,y)"
    std::string description() const { return "(" + std::to_string(x_) + "," + std::to_string(y_) + ")"; }

private:
    int64_t x_ = 0, y_ = 0;
};
