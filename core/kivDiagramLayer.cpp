/*
 * Stores a layer's name and order number in the string and integer slots of its object link and
 * works out the name to display. Both setters mark the record unsaved even when the value is the
 * same.
 */
#include "core/kivDiagramLayer.h"

#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"

namespace {
constexpr const char* kBaseLayerName = "Base layer";
constexpr const char* kLayerNameFormat = "Layer %li";
}  // namespace

std::shared_ptr<kivDiagramLayer> kivDiagramLayer::create() { return makeObjectLink<kivDiagramLayer>(); }

void kivDiagramLayer::init() {
    kivObjectLink::init();
    linkType_ = ObjectLinkTypeDiagramLayer;
    isNeedSave_ = true;
}

std::shared_ptr<kivDiagramLayer> kivDiagramLayer::copy() const {
    auto layer = create();
    layer->setStrParm(strParm());
    layer->setIntParm(intParm());
    return layer;
}

void kivDiagramLayer::setName(const OptString& name) {
    setStrParm(name);
    setIsNeedSave(true);
}

void kivDiagramLayer::setOrderNo(int64_t orderNo) {
    setIntParm(orderNo);
    setIsNeedSave(true);
}

std::string kivDiagramLayer::safeName() const {
    // An empty name counts as none; then number 0 gives the base layer's name and 3 gives "Layer
    // 3", before localisation.
    if (name() && !name()->empty()) return *name();
    if (orderNo() != 0) return platform::format(platform::localized(kLayerNameFormat), orderNo());
    return platform::localized(kBaseLayerName);
}
