#pragma once
// The receiver of the add-from-text sheet (the canvas): it places the objects made from the
// text and closes the sheet.
#include <memory>

class kivObjectSet;

class kivInsertDelegate {
public:
    virtual ~kivInsertDelegate() = default;
    // Adds the set at the paste anchor and selects it.
    virtual void insertSet(const std::shared_ptr<kivObjectSet>& set) = 0;
    // Closes the sheet (its popover or the presented screen).
    virtual void dismisInsertController() = 0;
};
