#include "platform/foundation/database/DatabaseLock.h"

namespace platform {

DatabaseMutex& databaseMutex() {
    // Deliberately never destroyed: statics that finalise statements at exit still lock it.
    static auto* mutex = new DatabaseMutex;
    return *mutex;
}

}  // namespace platform
