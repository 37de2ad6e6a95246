#include "execution/kivProxy.h"

// SEAM: kivProxy::master (finding the master is not built yet: no master)
std::shared_ptr<kivObject> kivProxy::master() { return nullptr; }
