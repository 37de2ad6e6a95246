// The diagram store's archive form.
#include "exchange/kivDiagrammStore.h"

// SEAM: kivDiagrammStore::storedDiagramm (file exchange is not built yet: no diagram)
std::shared_ptr<kivDiagramm> kivDiagrammStore::storedDiagramm() const { return nullptr; }

// SEAM: kivDiagrammStore::encodeWithCoder (file exchange is not built yet: a store without a
// diagram writes nothing)
void kivDiagrammStore::encodeWithCoder(platform::KeyedArchiver&) const {}

// SEAM: kivDiagrammStore::initWithCoder (file exchange is not built yet: a store decodes as nothing)
bool kivDiagrammStore::initWithCoder(platform::KeyedUnarchiver&) { return false; }
