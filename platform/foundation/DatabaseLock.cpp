#include "platform/foundation/DatabaseLock.h"

namespace platform {

std::recursive_mutex& databaseMutex() {
    // Deliberately never destroyed: statics that finalise statements at exit still lock it.
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

}  // namespace platform
