// An object's material usages, as the archive, the rows, the clone, the identity reset and the
// registry walks reach them. Objects hold no usages yet: each hook answers for an empty list.
#include "core/kivObject.h"
#include "core/kivObjectLink.h"

// SEAM: kivObject::useMaterials (no usage lists yet)
bool kivObject::useMaterials() { return false; }

// SEAM: kivObject::encodeMaterialUsagesWithCoder (no usages to write under "kivObject-materialUsages")
void kivObject::encodeMaterialUsagesWithCoder(platform::KeyedArchiver&) {}

// SEAM: kivObject::loadMaterialUsageLink (no usage record class: refused)
bool kivObject::loadMaterialUsageLink(const std::shared_ptr<kivObjectLink>&) { return false; }

// SEAM: kivObject::copyMaterialUsagesTo (no own usages to copy)
void kivObject::copyMaterialUsagesTo(const std::shared_ptr<kivObject>&) {}

// SEAM: kivObject::clearMaterialUsagesID (no usages to reset)
void kivObject::clearMaterialUsagesID() {}

// SEAM: kivObject::replaceMaterialResourceID (no usages name a resource)
void kivObject::replaceMaterialResourceID(uint64_t, uint64_t) {}

// SEAM: kivObject::addOwnMaterialResources (no usages: nothing to add)
RecordSet<kivMaterialResource> kivObject::addOwnMaterialResources(RecordSet<kivMaterialResource> set) {
    return set;
}

// SEAM: kivObject::setIsMaterialsChanghed (no usages, so no roll-up to recompose)
void kivObject::setIsMaterialsChanghed(bool) {}

// SEAM: kivObjectLink::createMaterialUsage (link type 3: a plain record until the usage class exists)
std::shared_ptr<kivObjectLink> kivObjectLink::createMaterialUsage() { return create(); }
