/*
 * Builds the Send & Load table and turns taps into calls on the root screen. The constructor
 * copies the device orientation and the root screen's drill-down setting into three flags; the
 * segmented control and the switch change two of them, and didSelectRow hands them over with the
 * PDF and print commands. The offered formats are not stored: formats() works them out again for
 * the row count, for a format cell and for a tap, so row numbers follow what the root screen
 * offers at that moment. The root screen is held weakly; once it is gone the format rows vanish
 * and taps run no command.
 */
#include "reports/kivOptionsSendAndLoadController.h"

#include "canvas/screens/ScreenArtwork.h"
#include "core/AppDelegate_Base.h"
#include "core/screens/RootScreen.h"
#include "exchange/kivOptionsFilesController.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/services/print/PrintController.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/views/Label.h"

using namespace platform::ui;

namespace sendandload {

constexpr platform::Size kPanelSize{450, 600};
// The orientation row must be tall enough for its title and segments: the segments end at 32 + 35
// = 67 of the 75.
constexpr double kFirstRowHeight = 75, kRowHeight = 45;
constexpr double kSide = 10, kLabelTop = 5, kLabelHeight = 25, kSegmentTop = 32, kSegmentHeight = 35;
constexpr double kSwitchRight = 5, kSwitchTop = 7, kShrink = 0.7;
constexpr int kLabelTag = 13;

// One way of sending, matched by its export code. The three texts are localization keys, not
// display text.
struct FormatRow {
    int32_t code;
    const char* text;        // on the diagram screen
    const char* ganttText;   // on the Gantt screen, which sends and prints its chart
    const char* reportText;  // on the report screen, which sends and prints its report
    const char* image;
};
// The order of the format rows.
constexpr FormatRow kFormatRows[] = {
    {ExportFormatPDF, "Mail diagram as PDF", "Mail Gantt chart as PDF", "Mail report as PDF", "reportsCube.png"},
    {ExportFormatCSV, "Mail diagram as CSV", "Mail diagram as CSV", "Mail report as CSV", "blankCube.png"},
    {ExportFormatXML, "Mail diagram as XML", "Mail diagram as XML", "Mail report as XML", "blankCube.png"},
    {ExportFormatHTML, "Mail diagram as HTML", "Mail diagram as HTML", "Mail report as HTML", "blankCube.png"},
    {ExportFormatPrint, "Print diagram", "Print Gantt chart", "Print report", "printCube.png"}};

// The row's text names what the screen that opened the panel sends.
const char* textFor(const FormatRow& row, int64_t screen) {
    // A screen other than Gantt or report gets the diagram text. On the Gantt screen just the PDF
    // and print rows read differently, as the table repeats the diagram text for CSV, XML and
    // HTML.
    if (screen == RootViewTypeGantt) return row.ganttText;
    if (screen == RootViewTypeReport) return row.reportText;
    return row.text;
}

struct ExportRow {
    const char* text;
    const char* detail;
    const char* image;
};
// The position decides the command: didSelectRow maps row 0 to savePVN, 1 to saveLNT and 2 to
// saveOPML, and numberOfRows returns a fixed 3. Reordering or adding a row means changing both,
// and also the blue detail text that cellForRow ties to row 1.
constexpr ExportRow kExportRows[] = {{"Make PVN file", "Make PVN file desc", "PlenvioCube.png"},
                                     {"Make LNT file", "Exchange whith Lintaro", "lntFile.png"},
                                     {"Make OPML file", "Make OPML file desc", "ganttCube.png"}};

const platform::gfx::Color kDetailGrey = platform::gfx::Color::white(0.6);
const platform::gfx::Color kLntBlue = platform::gfx::Color::rgba(0.2, 0.6, 1.0);

// Any other orientation value counts as portrait.
bool isLandscape(Orientation o) { return o == Orientation::LandscapeLeft || o == Orientation::LandscapeRight; }

bool canPrint() {
    auto printer = platform::services::PrintController::make();
    return printer && printer->isPrintingAvailable();
}

// When no artwork is found the cell keeps the image it has, which is why cellForRow clears the old
// one first.
void setImage(TableViewCell& cell, const char* name) {
    if (auto art = screenArtwork(name)) cell.imageView().setImage(*art);
}

}  // namespace sendandload

// The delegate is moved into kivDelegate_ before the body runs, so the body must ask kivDelegate()
// and not the emptied parameter.
kivOptionsSendAndLoadController::kivOptionsSendAndLoadController(std::weak_ptr<RootScreen> delegate)
    : TableViewController(TableViewStyle::Grouped), kivDelegate_(std::move(delegate)) {
    // Named for the row that opens it; "Options" is the menu it is pushed from.
    setTitle(platform::localized("Send & Load diagram"));
    setPreferredContentSize(sendandload::kPanelSize);
    isLandscape_ = sendandload::isLandscape(Device::orientation());
    auto d = kivDelegate();
    // Read once: a later change of the root screen's setting does not reach a page that is already
    // open. Without a root screen this is false, which leaves the switch off and disabled.
    isHaveDrillDown_ = d && d->isIncludeDrillDowns();
    isDrillDown_ = isHaveDrillDown_;
}

// Filters kFormatRows without changing its order, so the result can be indexed by row minus
// kFirstFormatRow. A print controller is made for the check only after the root screen has allowed
// printing.
std::vector<int32_t> kivOptionsSendAndLoadController::formats() const {
    std::vector<int32_t> out;
    auto d = kivDelegate();
    if (!d) return out;
    for (const auto& row : sendandload::kFormatRows) {
        if (!d->canExportFormat(row.code)) continue;
        if (row.code == ExportFormatPrint && !sendandload::canPrint()) continue;
        out.push_back(row.code);
    }
    return out;
}

// With PDF, XML and print on offer, XML has index 1 and so row 3 + 1 = 4.
long kivOptionsSendAndLoadController::rowForFormat(int32_t format) const {
    const auto all = formats();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == format) return kFirstFormatRow + static_cast<long>(i);
    }
    return -1;
}

void kivOptionsSendAndLoadController::viewDidLoad() {
    TableViewController::viewDidLoad();
    // Taken again when the view loads, which replaces a value set through orientationChanged
    // before that.
    isLandscape_ = sendandload::isLandscape(Device::orientation());
}

void kivOptionsSendAndLoadController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    // The page format picker pops back to this page; without the reload its row could still show
    // the old format name.
    tableView().reloadData();
}

long kivOptionsSendAndLoadController::numberOfRows(TableView&, long section) {
    switch (section) {
        case kFilesSection: return 1;
        // Three fixed rows come before the formats: four offered formats make 7 rows, none leaves
        // 3.
        case kSendSection: return formatsCount() + kFirstFormatRow;
        case kExportSection: return 3;
        default: return 0;
    }
}

std::optional<std::string> kivOptionsSendAndLoadController::titleForHeader(TableView&, long section) {
    if (section == kSendSection) return platform::localized("Diagram send options");
    if (section == kExportSection) return platform::localized("Diagram export options");
    return std::nullopt;
}

std::optional<double> kivOptionsSendAndLoadController::heightForRow(TableView&, const IndexPath& indexPath) {
    return indexPath.section == kSendSection && indexPath.row == kOrientationRow ? sendandload::kFirstRowHeight
                                                                                  : sendandload::kRowHeight;
}

// Creates the subviews once per cell, finds the segments again by tag on reuse, and sets their
// state on each call. The identifier must stay separate from the other cells' because the tag
// lookup is cast and used directly, so a cell from this pool has to contain the segments.
std::shared_ptr<TableViewCell> kivOptionsSendAndLoadController::orientationCell(TableView& tableView) {
    constexpr const char* kId = "CellIdentifierOrientation";
    auto cell = tableView.dequeueReusableCell(kId);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, kId);
        // Clamped at 0, since a content view narrower than the two side margins, 20 in total,
        // would give a negative width.
        const double w = std::max(cell->contentView().bounds().width - 2 * sendandload::kSide, 0.0);
        auto label = std::make_shared<Label>(platform::Rect{sendandload::kSide, sendandload::kLabelTop, w, sendandload::kLabelHeight});
        label->setTag(sendandload::kLabelTag);
        label->setFont(platform::gfx::Font::boldSystemFont(18));
        label->setBackgroundColor(platform::gfx::Color::clear());
        label->setAutoresizingMask(FlexibleWidth);
        label->setText(platform::localized("Page orientation"));
        cell->contentView().addSubview(label);
        auto segments = std::make_shared<SegmentedControl>(
            std::vector<std::string>{platform::localized("Portrait"), platform::localized("Landscape")},
            platform::Rect{sendandload::kSide, sendandload::kSegmentTop, w, sendandload::kSegmentHeight});
        segments->setTag(kSegmentTag);
        segments->setAutoresizingMask(FlexibleWidth);
        cell->contentView().addSubview(segments);
    }
    cell->setSelectionStyle(CellSelectionStyle::None);
    auto* segments = static_cast<SegmentedControl*>(cell->contentView().viewWithTag(kSegmentTag));
    // A reused cell may carry the handler of an earlier call. Dropping it first keeps one change
    // from being handled twice and leaves the disabled control without a handler.
    segments->removeTarget(this, ControlEventValueChanged);
    auto d = kivDelegate();
    if (d && d->isOrientationMatter()) {
        segments->setEnabled(true);
        // Index 1 is Landscape, matching the order of the titles above and the handler's test for
        // a non-zero index.
        segments->setSelectedSegmentIndex(isLandscape_ ? 1 : 0);
        segments->addTarget(this, [this](Control& c) { orientationChanged(static_cast<SegmentedControl&>(c).selectedSegmentIndex() != 0); },
                            ControlEventValueChanged);
    } else {
        segments->setEnabled(false);
        // This choice is for display: isLandscape_ keeps its value and is still what sendPDF and
        // printDiagramm receive.
        segments->setSelectedSegmentIndex(d && d->isFixedPortrait() ? 0 : 1);
    }
    return cell;
}

// Works like orientationCell, with an identifier of its own so that the tag lookup finds a Switch.
std::shared_ptr<TableViewCell> kivOptionsSendAndLoadController::drillDownCell(TableView& tableView) {
    constexpr const char* kId = "CellIdentifierDrillDown";
    auto cell = tableView.dequeueReusableCell(kId);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, kId);
        auto toggle = std::make_shared<Switch>();
        toggle->setTag(kSwitchTag);
        toggle->sizeToFit();
        const platform::Rect b = cell->contentView().bounds();
        const auto f = toggle->frame();
        // Placed from the right edge: in a content view 320 wide, a switch 50 wide starts at 320 -
        // 50 - 5 = 265. The flexible left margin keeps that gap when the cell changes width.
        toggle->setFrame({b.width - f.width - sendandload::kSwitchRight, sendandload::kSwitchTop, f.width, f.height});
        toggle->setAutoresizingMask(FlexibleLeftMargin);
        cell->contentView().addSubview(toggle);
    }
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->textLabel().setText(platform::localized("Include drill down"));
    cell->textLabel().setFont(platform::gfx::Font::boldSystemFont(17));
    auto* toggle = static_cast<Switch*>(cell->contentView().viewWithTag(kSwitchTag));
    toggle->removeTarget(this, ControlEventValueChanged);
    toggle->setOn(isDrillDown_);
    toggle->setEnabled(isHaveDrillDown_);
    if (isHaveDrillDown_) {
        toggle->addTarget(this, [this](Control& c) { confirmChanged(static_cast<Switch&>(c).isOn()); }, ControlEventValueChanged);
    }
    return cell;
}

// The two rows with controls have their own builders; the others share one pool of subtitle cells.
// A cell may come back from a different kind of row, so accessory, image and detail colour are
// reset before the branches set what differs.
std::shared_ptr<TableViewCell> kivOptionsSendAndLoadController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section == kSendSection && indexPath.row == kOrientationRow) return orientationCell(tableView);
    if (indexPath.section == kSendSection && indexPath.row == kDrillDownRow) return drillDownCell(tableView);
    constexpr const char* kId = "CellIdentifierSendAndLoad";
    auto cell = tableView.dequeueReusableCell(kId);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Subtitle, kId);
    cell->setSelectionStyle(CellSelectionStyle::Blue);
    cell->setAccessoryType(AccessoryType::DisclosureIndicator);
    // The file and page format rows set no image and would otherwise show one left by a format or
    // export row.
    cell->imageView().setImage(std::nullopt);
    cell->textLabel().setFont(platform::gfx::Font::boldSystemFont(18));
    cell->textLabel().setAdjustsFontSizeToFitWidth(true);
    cell->textLabel().setMinimumScaleFactor(sendandload::kShrink);
    auto* detail = cell->detailTextLabel();
    // Undoes the blue of the LNT row when its cell is reused.
    if (detail) detail->setTextColor(sendandload::kDetailGrey);
    auto setDetail = [detail](const std::string& text) {
        if (detail) detail->setText(text);
    };
    if (indexPath.section == kFilesSection) {
        cell->textLabel().setText(platform::localized("Manage files"));
        setDetail(platform::localized("Manage files desc"));
        cell->setAccessoryType(AccessoryType::None);
    } else if (indexPath.section == kSendSection && indexPath.row == kPageFormatRow) {
        cell->textLabel().setText(platform::localized("Page format"));
        auto app = AppDelegate_Base::sharedDelegate();
        // Format 0 stands in when there is no application delegate, the same fallback
        // DiagramPdfDocument uses for its page size.
        setDetail(AppDelegate_Base::pageFormatName(app ? app->prefferedFormat() : 0));
    } else if (indexPath.section == kSendSection) {
        const auto all = formats();
        // Row 5, for example, is index 2, the third format offered.
        const auto i = static_cast<size_t>(indexPath.row - kFirstFormatRow);
        if (i < all.size()) {
            auto d = kivDelegate();
            const int64_t screen = d ? d->rootViewType() : RootViewTypeBase;
            for (const auto& row : sendandload::kFormatRows) {
                if (row.code != all[i]) continue;
                cell->textLabel().setText(platform::localized(sendandload::textFor(row, screen)));
                sendandload::setImage(*cell, row.image);
            }
        }
        // Clears the description that a reused cell may bring from a file, page format or export
        // row.
        setDetail("");
    } else if (indexPath.section == kExportSection && indexPath.row < 3) {
        const auto& row = sendandload::kExportRows[indexPath.row];
        cell->textLabel().setText(platform::localized(row.text));
        setDetail(platform::localized(row.detail));
        if (detail && indexPath.row == 1) detail->setTextColor(sendandload::kLntBlue);
        sendandload::setImage(*cell, row.image);
    }
    return cell;
}

void kivOptionsSendAndLoadController::push(std::shared_ptr<ViewController> page) {
    if (!page) return;
    if (auto* nav = navigationController()) nav->pushViewController(page, true);
}

void kivOptionsSendAndLoadController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    // Locked once and held to the end of the call, so the root screen cannot be destroyed while
    // its command runs.
    auto d = kivDelegate();
    if (!d) return;
    if (indexPath.section == kFilesSection) {
        // The list itself: pushed in its own navigation container it showed a second bar.
        push(std::make_shared<kivOptionsFilesController>(d, false));
        return;
    }
    if (indexPath.section == kExportSection) {
        switch (indexPath.row) {
            case 0: d->savePVN(); break;
            case 1: d->saveLNT(); break;
            case 2: d->saveOPML(); break;
            default: break;
        }
        return;
    }
    // The file and export sections have returned by now, so the row number alone identifies a row
    // of the send section.
    if (indexPath.row == kPageFormatRow) {
        push(std::make_shared<kivOptionFormatController>(kivDelegate_));
        return;
    }
    // The orientation and drill-down rows act through their controls; a tap on the row itself does
    // nothing more.
    if (indexPath.row < kFirstFormatRow) return;
    const auto all = formats();
    const auto i = static_cast<size_t>(indexPath.row - kFirstFormatRow);
    // The list has just been worked out anew and may be shorter than when the table was loaded.
    if (i >= all.size()) return;
    // The drill-down option counts only where the switch could be turned.
    const bool drillDowns = isHaveDrillDown_ && isDrillDown_;
    // The orientation and drill-down choices go with PDF and print, while XML and HTML are sent
    // without them. CSV needs an encoding first, so it opens the picker, which does the sending.
    switch (all[i]) {
        case ExportFormatPDF: d->sendPDF(drillDowns, isLandscape_); break;
        case ExportFormatCSV: push(std::make_shared<kivOptionsEncodingController>(kivDelegate_, ExportFormatCSV)); break;
        case ExportFormatXML: d->sendXML(); break;
        case ExportFormatHTML: d->sendHTML(); break;
        case ExportFormatPrint: d->printDiagramm(drillDowns, isLandscape_); break;
        default: break;
    }
}
