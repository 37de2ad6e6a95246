#pragma once
// The root record of a diagram archive (single-diagram file or cloud file). While it codes a
// diagram it is the coder's delegate, so folders and versions can ask for the sharing mode of
// the file being read or written.
#include <cstdint>

#include "platform/foundation/archives/Coding.h"

class kivDiagrammStore : public platform::CoderDelegate {
public:
    // 0 file export, 1 cloud catalog, 2 cloud versions.
    int32_t syncMode() const { return syncMode_; }
    void setSyncMode(int32_t mode) { syncMode_ = mode; }

    // The sharing mode of the file a coder works on: the store's mode when the coder's delegate
    // is a store, counting only 1 and 2; otherwise 0.
    static int32_t sharingModeOf(const platform::CoderDelegate* delegate) {
        auto* store = dynamic_cast<const kivDiagrammStore*>(delegate);
        if (store == nullptr) return 0;
        return (store->syncMode_ == 1 || store->syncMode_ == 2) ? store->syncMode_ : 0;
    }

private:
    int32_t syncMode_ = 0;
};
