#include "objects/kivStylesManager.h"

// SEAM: kivStylesManager::saveStyles (the registry is empty, so there is nothing to write)
void kivStylesManager::saveStyles() {}
