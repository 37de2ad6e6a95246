#include "core/kivLocation.h"

// SEAM: kivLocation::saveLocations (the registry is empty, so there is nothing to write)
void kivLocation::saveLocations() {}
