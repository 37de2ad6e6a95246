#include "core/kivObjectLink.h"

// SEAM: kivObjectLink::loadObjectLinks (no record kinds yet, so none are read)
std::vector<std::shared_ptr<kivObjectLink>> kivObjectLink::loadObjectLinks(uint64_t) { return {}; }
