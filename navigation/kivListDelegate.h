#pragma once
// What the outline list asks of the screen that opens it; every choice goes here.
#include <cstdint>
#include <memory>

#include "navigation/kivListItem.h"

class kivDiagramm;

class kivListDelegate {
public:
    virtual ~kivListDelegate() = default;
    virtual void dismissList() = 0;
    // The diagram open on the calling screen; none allowed outside mode 2.
    virtual std::shared_ptr<kivDiagramm> openDiagramm() = 0;
    virtual void selectedItem(const kivListItem::Item& item) = 0;
    // Mode 6: the work resource whose assignments are listed.
    virtual int64_t listKivID() = 0;
};
