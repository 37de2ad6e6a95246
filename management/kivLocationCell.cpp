#include "management/kivLocationCell.h"

// SEAM: kivLocationCell (its drawing is not built yet: keeps what it is given, shows an empty row)
kivLocationCell::kivLocationCell(platform::ui::CellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void kivLocationCell::setLocation(const std::shared_ptr<kivLocation>& location) { location_ = location; }
void kivLocationCell::setLocationRoles(uint64_t roles) { locationRoles_ = roles; }
void kivLocationCell::setMode(int32_t mode) { mode_ = mode; }
