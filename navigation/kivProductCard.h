#pragma once
// The product card of the about screen and the news panel: the logo, the name, a credit line,
// "Version" and the bundle's version (empty when the bundle has none). The two screens place
// the parts differently; the layout says where.
#include <memory>
#include <string>

#include "platform/ui/tables/TableViewCell.h"

namespace product_card {

struct Layout {
    platform::Rect logo;
    double labelsX = 130, rightInset = 140;
    double nameY = 15, creditY = 47, versionCaptionY = 85, versionY = 100;
    double creditFontSize = 12;
    bool slogan = false;  // the tablet's about card adds the slogan
};

// The bundle's version, empty when missing.
std::string bundleVersion();
// Fills a new cell's content with the card.
void build(platform::ui::TableViewCell& cell, const Layout& layout);

}  // namespace product_card
