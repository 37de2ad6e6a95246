/*
 * Lays the product card into a table cell from the numbers in a Layout. build() works out one
 * label width from the cell, places the logo, then adds the name, credit, optional slogan and
 * version labels at the layout's heights. cardLabel gives each of them a clear background and a
 * width that follows the cell.
 */
#include "navigation/kivProductCard.h"

#include <algorithm>

#include "canvas/screens/ScreenArtwork.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

using namespace platform::ui;

namespace product_card {

std::string bundleVersion() { return platform::Bundle::version(); }

namespace {
std::shared_ptr<Label> cardLabel(const platform::Rect& frame, const std::string& text, const platform::gfx::Font& font) {
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setBackgroundColor(platform::gfx::Color::clear());
    label->setAutoresizingMask(FlexibleWidth);
    return label;
}
}  // namespace

// Each call adds a new set of views and removes none, so a cell that already holds the card must
// not be passed again.
void build(TableViewCell& cell, const Layout& l) {
    auto& content = cell.contentView();
    // With the default inset, a content width of 320 gives 180, so labels run from 130 to 310; the
    // floor of 40 keeps a very narrow cell from giving a zero or negative width.
    const double w = std::max(content.bounds().width - l.rightInset, 40.0);
    auto logo = std::make_shared<ImageView>(l.logo);
    if (auto art = screenArtwork("aboutLogo.png")) logo->setImage(*art);
    content.addSubview(logo);
    content.addSubview(cardLabel({l.labelsX, l.nameY, w, 34}, "Plenvio", platform::gfx::Font::boldSystemFont(30)));
    auto credit = cardLabel({l.labelsX, l.creditY, w, 17}, platform::localized("About credit line"),
                            platform::gfx::Font::systemFont(l.creditFontSize));
    credit->setAdjustsFontSizeToFitWidth(true);
    credit->setMinimumScaleFactor(0.5);
    content.addSubview(credit);
    // The slogan ignores the layout's heights: it spans 63 to 128, which covers the default
    // version rows at 85 and 100.
    if (l.slogan) {
        auto slogan = cardLabel({l.labelsX, 63, std::max(w, 105.0), 65},
                                platform::localized("All you can describe Plenvio you can achieve in reality."),
                                platform::gfx::Font::italicSystemFont(13));
        slogan->setNumberOfLines(4);
        slogan->setTextColor(platform::gfx::Color::white(0.5));
        content.addSubview(slogan);
    }
    content.addSubview(cardLabel({l.labelsX, l.versionCaptionY, w, 17}, platform::localized("Version"),
                                 platform::gfx::Font::systemFont(15)));
    content.addSubview(cardLabel({l.labelsX, l.versionY, w, 30}, bundleVersion(), platform::gfx::Font::boldSystemFont(25)));
}

}  // namespace product_card
