#pragma once
// The read-only view of a material usage the object does not own (taken over from an
// assignment, or rolled up from the drill-down): planned, expected and real amounts, reserve.
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;
class kivMaterialUsage;

class kivMaterialComposedUsageController : public platform::ui::TableViewController {
public:
    // initWithUsage:delegate:
    kivMaterialComposedUsageController(std::shared_ptr<kivMaterialUsage> usage, std::weak_ptr<kivCardDelegate> host);

    const std::shared_ptr<kivMaterialUsage>& mtUsage() const { return mtUsage_; }
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::shared_ptr<kivMaterialUsage> mtUsage_;
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
