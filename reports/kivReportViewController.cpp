// The report screen: its views, the preparation handshake, the root-screen contract and the
// export job bodies. The report list and editor protocols, mail and print are in
// kivReportViewController_actions.cpp.
#include "reports/kivReportViewController.h"

#include <algorithm>
#include <cmath>

#include "canvas/screens/ScreenArtwork.h"
#include "canvas/screens/kivWaitScreen.h"
#include "core/kivDiagramm.h"
#include "core/screens/AppServices.h"
#include "objects/ColorIdentifiers.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/TextEncoding.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/Toolbar.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/ScrollView.h"
#include "reports/kivReportCurator.h"
#include "reports/kivReportView.h"

using platform::Rect;
using namespace platform::ui;

namespace reportscreen {

constexpr const char* kSelectReport = "[Select report]";
constexpr const char* kUnnamedReport = "...";
constexpr const char* kGanttImage = "dveGantt.png";
constexpr const char* kFlowImage = "dveFlow.png";
constexpr const char* kListImage = "dveList.png";
constexpr const char* kOptionsImage = "dveOptions7.png";
constexpr const char* kWatermarkImage = "PlenvioWatermark7.png";
constexpr double kItemWidth = 30, kSpaceWidth = 10, kWatermarkDrop = 150;

// No text, an unknown encoding number and text the encoding cannot hold all end in the same empty
// vector, so callers cannot tell the three apart.
std::vector<uint8_t> encoded(const std::optional<std::string>& text, uint64_t encodingNumber) {
    if (!text) return {};
    auto encoding = platform::stringEncodingFromNumber(encodingNumber);
    if (!encoding) return {};
    return platform::encodeString(*text, *encoding).value_or(std::vector<uint8_t>{});
}

platform::gfx::Color schemeColor(int32_t id) { return kivObject::getColor(id).color; }

// When the artwork cannot be found, the image's file name becomes the title. The button then still
// exists, and the items after it keep their positions in the toolbar.
std::shared_ptr<BarButtonItem> imageItem(const char* image, std::function<void()> action) {
    auto act = [action](BarButtonItem&) { action(); };
    auto art = screenArtwork(image);
    auto item = art ? BarButtonItem::withImage(*art, BarItemStyle::Bordered, act)
                    : BarButtonItem::withTitle(image, BarItemStyle::Bordered, act);
    item->setWidth(kItemWidth);
    return item;
}

}  // namespace reportscreen

int64_t kivReportViewController::rootViewType() const { return RootViewTypeReport; }

// shared_from_this needs a shared_ptr that already owns the controller, so this must not be called
// from a constructor.
std::shared_ptr<kivReportViewController> kivReportViewController::self() {
    return std::static_pointer_cast<kivReportViewController>(shared_from_this());
}

// The diagram is handed over once, when the curator is made. A later change of the screen's
// diagram has to be passed on separately, as selectedItem does.
const std::shared_ptr<kivReportCurator>& kivReportViewController::curator() {
    if (!curator_) {
        curator_ = std::make_shared<kivReportCurator>();
        curator_->setDiagramm(diagramm());
    }
    return curator_;
}

// ---- the root-screen contract ----

bool kivReportViewController::isFixedPortrait() { return curator()->isPortrait(); }

bool kivReportViewController::canExportFormat(int32_t format) {
    if (format == ExportFormatXML || format == ExportFormatCSV || format == ExportFormatHTML) return true;
    return kivRootViewController::canExportFormat(format);
}

std::shared_ptr<BarButtonItem> kivReportViewController::itemForPopover() {
    // Index 2 is the options button in the order loadView sets: close, list, options. Without a
    // toolbar there is no anchor and the result is null.
    return toolbar_ && toolbar_->items().size() > 2 ? toolbar_->items()[2] : nullptr;
}

std::shared_ptr<kivDiagramm> kivReportViewController::openDiagramm() { return curator()->diagramm(); }

void kivReportViewController::selectedItem(const kivListItem& item) {
    // An item without an ID is ignored before the list is closed, so the list stays open. An item
    // of the diagram already shown closes the list and changes nothing else.
    if (item.kivID == 0) return;
    dismissList();
    const uint64_t id = item.diagrammID;
    if (id == 0 || (diagramm() && diagramm()->kivID() == id)) return;
    // A diagram that no longer loads leaves the screen on its diagram.
    auto d = kivDiagramm::loadByID(id);
    if (!d) return;
    // The screen and the curator each hold the diagram. Both are set before the update, because
    // the preparation and openDiagramm work from the curator's one.
    setDiagramm(d);
    curator()->setDiagramm(d);
    updateDiagrammView(true);
}

void kivReportViewController::updateDiagrammView(bool full) {
    // The title is renewed on a partial update too; only a full one prepares the pages again.
    setupToolbar();
    if (full) prepareReport();
}

// The checks let this run before the view is built or after it is unloaded. Recolouring the views
// does not touch the page contents, which come from the curator, so a full update follows.
void kivReportViewController::diagramStyleHasChanged() {
    if (auto* root = loadedView()) {
        root->setBackgroundColor(reportscreen::schemeColor(ctBackground));
        root->setNeedsDisplay();
    }
    if (toolbar_) toolbar_->setBarTintColor(reportscreen::schemeColor(ctInterfaceTint));
    if (reportView_) reportView_->setBackgroundColor(reportscreen::schemeColor(ctBaseFill));
    updateDiagrammView(true);
}

// ---- views ----

double kivReportViewController::toolbarBottom() const {
    // The page's top inset and scroll offset are both taken from this. A toolbar at y 20 with
    // height 44 gives 64; with no toolbar it is 0.
    return toolbar_ ? toolbar_->frame().y + toolbar_->frame().height : 0;
}

void kivReportViewController::loadView() {
    Rect frame{{0, 0}, Device::screenSize()};
    auto root = std::make_shared<View>(frame);
    root->setTag(kMainViewTag);
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root->setAutoresizesSubviews(true);
    root->setBackgroundColor(reportscreen::schemeColor(ctBackground));
    if (Device::isTablet()) {
        if (auto mark = screenArtwork(reportscreen::kWatermarkImage)) {
            auto watermark = std::make_shared<ImageView>(Rect{{0, 0}, mark->size()});
            watermark->setImage(mark);
            // The centre lies below the middle of the screen: on a 768 by 1024 screen it is at
            // (384, 662). The flexible margins on all four sides let it move with the size of the
            // root view.
            watermark->setCenter({frame.width / 2, frame.height / 2 + reportscreen::kWatermarkDrop});
            watermark->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin |
                                           FlexibleBottomMargin);
            // Added before the scroll view, so it lies beneath it and shows through that view's
            // clear background.
            root->addSubview(watermark);
        }
    }
    const platform::Size page = curator()->pageSize();
    scrollView_ = std::make_shared<ScrollView>(root->bounds());
    scrollView_->setTag(kScrollViewTag);
    scrollView_->setBackgroundColor(platform::gfx::Color::clear());
    scrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    scrollView_->setContentSize(page);
    reportView_ = std::make_shared<kivReportView>(Rect{{0, 0}, page}, curator());
    reportView_->setBackgroundColor(reportscreen::schemeColor(ctBaseFill));
    reportView_->setCurrentPage(currentPage_);
    // The first appearance prepares the report: until then there is no page to show at its size.
    reportView_->setHidden(isFirstAppearence_);
    scrollView_->addSubview(reportView_);
    root->addSubview(scrollView_);

    toolbar_ = std::make_shared<Toolbar>(Rect{0, 0, frame.width, 44});
    toolbar_->setTag(kToolbarTag);
    toolbar_->setTopAttached(true);
    toolbar_->setAutoresizingMask(FlexibleWidth);
    toolbar_->setBarTintColor(reportscreen::schemeColor(ctInterfaceTint));
    toolbar_->sizeToFit();
    Rect tf = toolbar_->frame();
    // A provisional position: viewDidLayoutSubviews replaces y with the length of the top layout
    // guide.
    tf.y += 20;
    toolbar_->setFrame(tf);
    root->addSubview(toolbar_);

    // The buttons belong to the toolbar, which this controller owns. A strong capture in their
    // actions would form a cycle and keep the screen alive.
    std::weak_ptr<kivReportViewController> weak = self();
    // The picture is picked once, when the view is built, whereas closeReports asks for the return
    // type again when the button is tapped.
    const bool fromGantt = returnViewType() == RootViewTypeGantt;
    auto closeItem = reportscreen::imageItem(fromGantt ? reportscreen::kGanttImage : reportscreen::kFlowImage, [weak] {
        if (auto s = weak.lock()) s->closeReports();
    });
    auto listItem = reportscreen::imageItem(reportscreen::kListImage, [weak] {
        if (auto s = weak.lock()) s->openList();
    });
    auto optionsItem = reportscreen::imageItem(reportscreen::kOptionsImage, [weak] {
        if (auto s = weak.lock()) s->openOptions();
    });
    // The title is a placeholder until setupToolbar, at the end of this method, sets the real one.
    reportItem_ = BarButtonItem::withTitle(reportscreen::kUnnamedReport, BarItemStyle::Bordered, [weak](BarButtonItem&) {
        if (auto s = weak.lock()) s->reportSelection();
    });
    reportItem_->setWidth(kReportButtonWidth);
    // itemForPopover finds the options button by its index, so an item inserted before it would
    // move the popover's anchor.
    toolbar_->setItems({closeItem, listItem, optionsItem, BarButtonItem::fixedSpace(reportscreen::kSpaceWidth), reportItem_});

    const double b = safeAreaInsets().bottom;
    // The strip is made taller by the bottom safe area and so reaches the screen's edge. With a
    // height of 800 and a safe area of 34 it starts at 726 and is 74 high.
    pageControl_ = std::make_shared<kivPageSelectView>(
        Rect{0, frame.height - kStripHeight - b, frame.width, kStripHeight + b});
    pageControl_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    pageControl_->setNumberOfPages(curator()->totalPages());
    pageControl_->setCurrentPage(currentPage_);
    // The pointer shares ownership with self() but points at the controller's page-selection base.
    pageControl_->setKivDelegate(std::shared_ptr<kivPageSelectionDelegate>(self(), static_cast<kivPageSelectionDelegate*>(this)));
    root->addSubview(pageControl_);

    // The scroll view fills the whole root, under both the toolbar and the strip. The insets let
    // the first and last lines of a page be scrolled clear of them.
    const EdgeInsets insets{toolbarBottom(), 0, kStripHeight, 0};
    scrollView_->setContentInset(insets);
    scrollView_->setScrollIndicatorInsets(insets);
    setView(root);
    setupToolbar();
}

// Repeats the strip geometry of loadView with the current bounds and safe area, which can differ
// from those at the time the view was built.
void kivReportViewController::layoutStrip() {
    auto* root = loadedView();
    if (!root || !pageControl_) return;
    const Rect bounds = root->bounds();
    const double b = safeAreaInsets().bottom;
    pageControl_->setFrame({0, bounds.height - kStripHeight - b, bounds.width, kStripHeight + b});
}

void kivReportViewController::viewDidLayoutSubviews() {
    if (!toolbar_ || !scrollView_) return;
    Rect tf = toolbar_->frame();
    // The toolbar is moved first, because toolbarBottom reads its frame for the inset and the
    // offset below.
    tf.y = topLayoutGuideLength();
    toolbar_->setFrame(tf);
    const EdgeInsets safe = safeAreaInsets();
    // Our scroll view does not add the safe area itself: the toolbar's bottom (which sits
    // below the top safe area) is the top inset.
    EdgeInsets insets = scrollView_->contentInset();
    // Only the top changes; the bottom inset that loadView reserved for the strip is carried over.
    insets.top = toolbarBottom();
    scrollView_->setContentInset(insets);
    scrollView_->setScrollIndicatorInsets(insets);
    layoutStrip();
    fitReportItem();
    // Every layout pass shows the top left of the page.
    scrollView_->setContentOffset({-safe.left, -toolbarBottom()});
}

void kivReportViewController::viewDidAppear(bool animated) {
    kivRootViewController::viewDidAppear(animated);
    if (!isFirstAppearence_) return;
    // Cleared before preparing, so a later appearance keeps the pages as they are. loadView reads
    // the same flag, so a view built again after this starts with its page visible.
    isFirstAppearence_ = false;
    prepareReport();
}

// Only the views are dropped. The curator stays, so loadView can build new views over the same
// report.
void kivReportViewController::viewDidUnload() {
    reportView_.reset();
    pageControl_.reset();
    scrollView_.reset();
    toolbar_.reset();
    reportItem_.reset();
    kivReportCurator::saveReportsArray();
    kivRootViewController::viewDidUnload();
}

// ---- preparing ----

void kivReportViewController::prepareReport() {
    // A preparation already on its way covers this request: it reads the state at its start,
    // so a second one is queued behind it.
    auto c = curator();
    // The flag goes up before the job is submitted, because reportTimerCheck takes a lowered flag
    // to mean that the pages are ready to show.
    c->setIsNeedCalculate(true);
    // The page is shown again once the screen has taken its size: pages drawn in a frame of
    // the size before would be cut.
    if (reportView_) reportView_->setHidden(true);
    // Overlapping requests share one wait screen. It also serves as the state behind isPreparing,
    // so it must be reset when it is closed.
    if (!reportWaitScreen_) reportWaitScreen_ = kivWaitScreen::startWithMessage("");
    // The job body uses only the curator, while the completion holds the controller. Strong
    // references keep both alive until the job has finished.
    auto s = self();
    platform::Jobs::shared().submit([c] { c->prepareReport(); }, [s] { s->reportTimerCheck(); });
}

void kivReportViewController::reportTimerCheck() {
    auto c = curator();
    // While the flag is up nothing is touched: the wait screen stays and the page remains hidden
    // until a check finds the flag down.
    if (c->isNeedCalculate()) return;
    if (reportWaitScreen_) {
        reportWaitScreen_->close();
        reportWaitScreen_.reset();
    }
    // The new report may have fewer pages than the last one, so the controller, the strip and the
    // page view all go back to page 1.
    currentPage_ = 1;
    if (pageControl_) {
        pageControl_->setNumberOfPages(c->totalPages());
        pageControl_->setCurrentPage(1);
    }
    const platform::Size page = c->pageSize();
    if (reportView_) {
        reportView_->setFrame({{0, 0}, page});
        reportView_->setCurrentPage(1);
        reportView_->setHidden(false);
    }
    if (scrollView_) {
        scrollView_->setContentSize(page);
        // The horizontal position is kept; vertically the view returns to the top of the page.
        scrollView_->setContentOffset({scrollView_->contentOffset().x, -toolbarBottom()});
    }
}

void kivReportViewController::setupToolbar() {
    if (!reportItem_) return;
    // Without a report the button invites the user to select one, and a report with a missing or
    // empty name shows the placeholder. The width is fitted last, since it depends on the title.
    const auto& report = curator()->report();
    if (!report) {
        reportItem_->setTitle(platform::localized(reportscreen::kSelectReport));
    } else if (!report->name() || report->name()->empty()) {
        reportItem_->setTitle(reportscreen::kUnnamedReport);
    } else {
        reportItem_->setTitle(*report->name());
    }
    fitReportItem();
}

void kivReportViewController::fitReportItem() {
    if (!reportItem_ || !toolbar_) return;
    double others = 0;
    // Every item but the report button counts with one gap, the fixed space included. What is left
    // of the bar after both edge margins is the button's room.
    for (const auto& item : toolbar_->items())
        if (item != reportItem_) others += platform::ui::BarItemsView::itemWidth(*item) + platform::ui::look::kBarItemSpacing;
    const double room = toolbar_->bounds().width - 2 * platform::ui::look::kBarEdgeMargin - others;
    const double title = platform::gfx::measureText(reportItem_->title(),
                                                    platform::gfx::Font::systemFont(platform::ui::look::kBarTextSize)).width;
    // The room caps the title's width, but the least width wins over the room. A padded title of
    // 230 in a room of 190 gives 190; in a room of 120 it gives 150. Fractions are rounded up.
    const double width = std::ceil(std::max(kReportButtonWidth, std::min(title + 2 * platform::ui::look::kBarItemSpacing, room)));
    // Only a change of width lays the bar out again (this runs in the layout pass).
    if (width != reportItem_->width()) reportItem_->setWidth(width);
}

void kivReportViewController::setCurrentPage(int64_t page) {
    // Leafing only redraws from pages already prepared; no preparation starts.
    if (reportView_) reportView_->setCurrentPage(page);
}

int64_t kivReportViewController::returnViewType() {
    auto d = AppServices::shared();
    if (!d) return RootViewTypeDiagram;
    // While this screen is shown the delegate answers the screen it was opened from.
    const int64_t type = d->rootViewType();
    // The report type itself is ruled out, since closing would otherwise lead back to this screen.
    return type != RootViewTypeReport && d->canShowRootViewType(type) ? type : RootViewTypeDiagram;
}

void kivReportViewController::closeReports() {
    // The list is saved first, and also when there are no app services to switch the screen.
    kivReportCurator::saveReportsArray();
    if (auto d = AppServices::shared()) d->setRootViewTo(returnViewType());
}

// ---- export job bodies (job thread) ----

void kivReportViewController::makeCSV() {
    // The data is set even when there is no text; it is then an empty vector.
    setWaitedData(reportscreen::encoded(curator()->csvFormat(), pwEncoding()));
}

void kivReportViewController::makeXML() {
    setWaitedData(reportscreen::encoded(curator()->xmlFormat(), kUTF8Encoding));
}

void kivReportViewController::makeHTML() {
    setWaitedData(reportscreen::encoded(curator()->htmlFormat(), kUTF8Encoding));
}
