#include "core/RowSupport.h"

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"

namespace rowsupport {

platform::Database* database() {
    auto d = AppDelegate_Base::sharedDelegate();
    return d ? &d->database() : nullptr;
}

void reportPrepareFailure(const platform::HeldStatement::Use& use) {
    AppDelegate_Base::reportShared(errortext::make(errortext::kPrepareRow, use.error().message()));
}

}  // namespace rowsupport
