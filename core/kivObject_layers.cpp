// Layer membership: layer n is bit n of the mask; an empty mask means layer 0 only.
#include "core/kivObject.h"

uint64_t kivObject::layerBit(int64_t layer) {
    // Formed as a 32-bit signed value and widened with its sign: layer 31 also sets the high word.
    auto shifted = static_cast<int32_t>(static_cast<uint32_t>(1) << (static_cast<uint64_t>(layer) & 31));
    return static_cast<uint64_t>(static_cast<int64_t>(shifted));
}

bool kivObject::isInLayer(int64_t layer) const {
    if (layers_ == 0) return layer == 0;
    return (layers_ & layerBit(layer)) != 0;
}

void kivObject::addToLayer(int64_t layer) {
    uint64_t bit = layerBit(layer);
    if ((layers_ & bit) == bit) return;
    layers_ |= bit;
    markUnsaved();
    runstate::changed(this);
}

void kivObject::removeFromLayer(int64_t layer) {
    uint64_t bit = layerBit(layer);
    if ((layers_ & bit) == 0) return;
    layers_ &= ~bit;
    markUnsaved();
    runstate::changed(this);
}

int64_t kivObject::minLayerIn(uint64_t mask) {
    if (mask == 0) return 0;
    for (int64_t n = 0; n < 32; ++n) {
        if (mask & (uint64_t{1} << n)) return n;
    }
    return 0;
}

bool kivObject::isCommonLayers(const kivObject& other) const {
    if (layers_ == 0 && other.layers_ == 0) return true;
    return (layers_ & other.layers_) != 0;
}

bool kivObject::isCommonLayersFor(uint64_t mask) const {
    if (layers_ == 0 && mask == 0) return true;
    return (layers_ & mask) != 0;
}
