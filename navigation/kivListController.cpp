#include "navigation/kivListController.h"

// SEAM: kivListController (its rows are not built yet: an empty list that reports no pick)
kivListController::kivListController(std::weak_ptr<kivListDelegate> delegate, int32_t mode)
    : TableViewController(platform::ui::TableViewStyle::Plain), delegate_(std::move(delegate)), mode_(mode) {}
