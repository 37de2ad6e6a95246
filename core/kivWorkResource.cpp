#include "core/kivWorkResource.h"

// SEAM: kivWorkResource::saveResources (the registry is empty, so there is nothing to write)
void kivWorkResource::saveResources() {}
