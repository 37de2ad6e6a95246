#include "objects/kivStylesManager.h"

// SEAM: kivStylesManager::saveStyles (no user styles yet, so there is nothing to write)
void kivStylesManager::saveStyles() {}
