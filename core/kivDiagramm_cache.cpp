// Cache and loading of diagrams: filled in with the diagram container.
#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::addDiagrammToCache
void kivDiagramm::addDiagrammToCache(const std::shared_ptr<kivDiagramm>&) {}

// SEAM: kivDiagramm::saveDiagramms
void kivDiagramm::saveDiagramms() {}

// SEAM: kivDiagramm::releaseDiagramms
void kivDiagramm::releaseDiagramms() {}

// SEAM: kivDiagramm::loadByID
std::shared_ptr<kivDiagramm> kivDiagramm::loadByID(uint64_t) { return nullptr; }

// SEAM: kivDiagramm::loadByObjectID
std::shared_ptr<kivDiagramm> kivDiagramm::loadByObjectID(uint64_t) { return nullptr; }

// SEAM: kivDiagramm::objectByID
std::shared_ptr<kivObject> kivDiagramm::objectByID(uint64_t) { return nullptr; }
