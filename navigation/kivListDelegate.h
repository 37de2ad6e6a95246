#pragma once
// What the outline list asks of the screen that opens it; every choice goes here. The list
// keeps its delegate without owning it.
#include <cstdint>
#include <memory>

#include "navigation/kivListItem.h"

class kivDiagramm;

class kivListDelegate {
public:
    virtual ~kivListDelegate() = default;
    // The diagram open on the calling screen (mode 2 lists its subtree; its row is marked).
    virtual std::shared_ptr<kivDiagramm> openDiagramm() = 0;
    // Mode 6: the work resource whose assignments are listed.
    virtual uint64_t listKivID() = 0;
    virtual void selectedItem(const kivListItem& item) = 0;
    // The list closed without a pick.
    virtual void dismissList() = 0;
};
