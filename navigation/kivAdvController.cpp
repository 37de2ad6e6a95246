/*
 * Builds the news sheet: a navigation controller around a grouped table whose cells are laid out
 * in code. The promotional panels are built anew each time their cell is asked for, while the
 * other cells are filled once and then reused as they are. Row heights come from a panel's mode, a
 * constant or the table's width, so on the phone a change of width leads to a reload. Both bar
 * buttons end in the same closing path, which may first schedule a prompt that outlives the sheet.
 */
#include "navigation/kivAdvController.h"

#include <algorithm>

#include "canvas/screens/ScreenArtwork.h"
#include "core/AppDelegate_Base.h"
#include "core/screens/AppServices.h"
#include "navigation/ProductLinks.h"
#include "navigation/kivOptionsCells.h"
#include "navigation/kivProductCard.h"
#include "navigation/kivPromoPanels.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

using namespace platform::ui;

namespace news_panel {

const platform::gfx::Color kNotesBlue = platform::gfx::Color::rgba(0.2, 0.2, 0.5, 0.9);
const platform::gfx::Color kDescBlue = platform::gfx::Color::rgba(0.2, 0.2, 0.5, 0.7);

// Measures the release notes with an offscreen label. Font, text and line count must match the
// label built in cellForRow, or the row and its text drift apart. A 320-point table is measured at
// 280; a 60-point one would give 20 and is raised to 40. The text counts for at most 1000 points,
// and the extra 20 are the label's margins of 10 above and below.
double notesHeight(double width) {
    Label probe;
    probe.setFont(platform::gfx::Font::systemFont(15));
    probe.setNumberOfLines(0);
    probe.setText(platform::localized("New changes desc"));
    return std::min(probe.sizeThatFits({std::max(width - 40, 40.0), 1000}).height, 1000.0) + 20;
}

}  // namespace news_panel

std::shared_ptr<kivAdvController> kivAdvController::create() {
    return std::make_shared<kivAdvController>(kivAdvRootController::init());
}

kivAdvController::kivAdvController(std::shared_ptr<ViewController> root) : NavigationController(std::move(root)) {
    setPreferredContentSize({550, 650});
    setModalPresentationStyle(ModalPresentationStyle::FormSheet);
}

// The buttons are attached here and not in the constructor, because their closure needs a weak
// pointer and that exists only once a shared pointer owns the object. A strong pointer would form
// a cycle: controller, navigation item, button, closure, controller.
std::shared_ptr<kivAdvRootController> kivAdvRootController::init() {
    auto root = std::make_shared<kivAdvRootController>();
    std::weak_ptr<kivAdvRootController> weak = root;
    auto close = [weak](BarButtonItem&) {
        if (auto r = weak.lock()) r->dismiss();
    };
    root->navigationItem().setLeftBarButtonItem(BarButtonItem::system(SystemItem::Cancel, close));
    root->navigationItem().setRightBarButtonItem(BarButtonItem::system(SystemItem::Done, close));
    return root;
}

kivAdvRootController::kivAdvRootController() : TableViewController(TableViewStyle::Grouped) {
    setPreferredContentSize({550, 600});
    setTitle(platform::localized("Update (app)"));
}

// Queues the guide prompt before closing. The delayed closure holds only the services, weakly, so
// it does not depend on this controller still existing when it fires.
void kivAdvRootController::dismiss() {
    auto app = AppServices::shared();
    if (app && AppServices::appDelegate()->isNeedGuideReload()) {
        std::weak_ptr<AppServices> weak = app;
        platform::RunLoop::main().performAfterDelay(kGuidePromptDelay, [weak] {
            if (auto a = weak.lock()) a->promptGuideReload();
        });
    }
    // Inside a navigation controller the whole sheet is closed through it; without one the
    // controller dismisses itself.
    auto* panel = navigationController();
    (panel ? static_cast<ViewController*>(panel) : this)->dismissViewController(true);
}

std::optional<std::string> kivAdvRootController::titleForHeader(TableView&, long section) {
    switch (section) {
        case 0: return platform::localized("News");
        case 1: return platform::localized("New version");
        case 2: return platform::localized("What's New in this Version");
        default: return std::nullopt;
    }
}

// Every branch returns a value, and cellForRow relies on that when it dereferences the result.
// Only the notes row depends on the table's width.
std::optional<double> kivAdvRootController::heightForRow(TableView& tableView, const IndexPath& ip) {
    switch (ip.section) {
        case 0: return kivPldPanoView::defaultHeightForMode(kivPromoPanoView::kModeInline);
        case 1: return 130;
        case 2: return news_panel::notesHeight(tableView.bounds().width);
        // The advert's 340 points hold its last label, which ends at 255 + 75 = 330, and leave 10
        // below it.
        default: return ip.row == 0 ? kivLntPanoView::defaultHeightForMode(kivPromoPanoView::kModeInline) : 340;
    }
}

std::shared_ptr<TableViewCell> kivAdvRootController::cellForRow(TableView& tableView, const IndexPath& ip) {
    // Each layout has its own reuse identifier, so a cell handed back already holds the views its
    // row needs.
    const char* id = ip.section == 0   ? "CellAdvPld"
                     : ip.section == 1 ? "CellAdv"
                     : ip.section == 2 ? "CellAdvWN"
                     : ip.row == 0     ? "CellAdvLnt"
                                       : "CellAboutApps";
    auto cell = tableView.dequeueReusableCell(id);
    const bool made = !cell;
    if (made) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, id);
        cell->setSelectionStyle(CellSelectionStyle::None);
    }
    auto& content = cell->contentView();
    const double w = content.bounds().width;
    if (ip.section == 0 || (ip.section == 3 && ip.row == 0)) {
        // A panel follows the cell's size; the controller keeps the last one it built.
        for (const auto& sub : std::vector<std::shared_ptr<View>>(content.subviews())) sub->removeFromSuperview();
        // The panel's height is taken from the row height, not from the cell's current bounds.
        const platform::Rect frame{0, 0, w, *heightForRow(tableView, ip)};
        std::shared_ptr<View> panel;
        if (ip.section == 0) {
            pldView_ = kivPldPanoView::initWithFrame(frame, kivPromoPanoView::kModeInline, {});
            panel = pldView_;
        } else {
            lntView_ = kivLntPanoView::initWithFrame(frame, kivPromoPanoView::kModeInline, {});
            panel = lntView_;
        }
        panel->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        content.addSubview(panel);
        return cell;
    }
    // Past this point the contents do not change between requests, so a reused cell goes back
    // untouched; adding the views again would stack duplicates.
    if (!made) return cell;
    if (ip.section == 1) {
        product_card::Layout l;
        l.logo = {15, 2, 150, 140};
        l.nameY = 10;
        l.creditY = 42;
        l.versionCaptionY = 75;
        l.versionY = 90;
        product_card::build(*cell, l);
    } else if (ip.section == 2) {
        // The clamps keep the size from going negative when the cell is still narrower or lower
        // than its margins, as with a width of 0.
        auto notes = std::make_shared<Label>(platform::Rect{10, 10, std::max(w - 20, 0.0), std::max(content.bounds().height - 20, 0.0)});
        notes->setText(platform::localized("New changes desc"));
        notes->setFont(platform::gfx::Font::systemFont(15));
        notes->setNumberOfLines(0);
        notes->setTextColor(news_panel::kNotesBlue);
        notes->setBackgroundColor(platform::gfx::Color::clear());
        notes->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        content.addSubview(notes);
    } else {
        auto title = std::make_shared<Label>(platform::Rect{10, 5, std::max(w - 20, 0.0), 50});
        title->setText(platform::localized("Plenvio for Mac OS"));
        title->setFont(platform::gfx::Font::boldSystemFont(40));
        title->setAdjustsFontSizeToFitWidth(true);
        // Long translations shrink to fit on the one line, from 40 points down to 8 at the least
        // (40 × 0.2).
        title->setMinimumScaleFactor(0.2);
        title->setTextAlignment(platform::gfx::TextAlignment::Center);
        title->setBackgroundColor(platform::gfx::Color::clear());
        title->setAutoresizingMask(FlexibleWidth);
        content.addSubview(title);
        // The advert stacks by fixed offsets: title from 5 to 55, picture from 55 to 255,
        // description from 255 to 330. Changing one height means moving what follows and adjusting
        // the row height.
        auto picture = std::make_shared<ImageView>(platform::Rect{0, 55, w, 200});
        picture->setContentMode(ContentMode::Center);
        if (auto art = screenArtwork("desktopAdv.png")) picture->setImage(*art);
        picture->setAutoresizingMask(FlexibleWidth);
        content.addSubview(picture);
        auto desc = std::make_shared<Label>(platform::Rect{15, 255, std::max(w - 30, 0.0), 75});
        desc->setText(platform::localized("Plenvio Mac OS desc"));
        desc->setFont(platform::gfx::Font::systemFont(Device::isTablet() ? 14 : 12));
        desc->setNumberOfLines(0);
        desc->setTextColor(news_panel::kDescBlue);
        desc->setBackgroundColor(platform::gfx::Color::clear());
        desc->setAutoresizingMask(FlexibleWidth);
        content.addSubview(desc);
    }
    return cell;
}

void kivAdvRootController::didSelectRow(TableView& tableView, const IndexPath& ip) {
    tableView.deselectRow(ip, true);
    if (ip.section == 3 && ip.row == 1) options_cells::openAddress(product_links::kDesktopStorePage);
}

void kivAdvRootController::viewDidLayoutSubviews() {
    TableViewController::viewDidLayoutSubviews();
    // On the phone the row heights follow the width, so a rotation reloads the table.
    const double w = tableView().bounds().width;
    // A stored width of 0 marks the first layout, which needs no reload. Later a change such as
    // 320 to 568 does reload, while a layout pass at the same width does nothing, so ordinary
    // passes cause no repeated reloads.
    if (!Device::isTablet() && laidOutWidth_ != 0 && w != laidOutWidth_) tableView().reloadData();
    laidOutWidth_ = w;
}
