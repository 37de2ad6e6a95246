#include "core/kivMaterialResource.h"

// SEAM: kivMaterialResource::saveResources (the registry is empty, so there is nothing to write)
void kivMaterialResource::saveResources() {}
