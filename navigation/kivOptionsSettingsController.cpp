/*
 * Builds the settings screen as a grouped table whose rows are recognised by fixed section and row
 * numbers. Plain on/off rows come from one table of getters and setters, while the text, choice
 * and link rows are built and handled by explicit index checks. A row reads its value from the app
 * object or a class-wide setting when its cell is made, and a change travels back through a
 * callback to the matching setter. The section numbers in the header titles, footers, heights,
 * cells and tap handling must agree, so moving a row means changing it in each of them.
 */
#include "navigation/kivOptionsSettingsController.h"

#include <algorithm>
#include <functional>

#include "canvas/screens/ScreenArtwork.h"
#include "core/AppDelegate_Base.h"
#include "core/kivObject.h"
#include "core/screens/AppServices.h"
#include "core/screens/RootScreen.h"
#include "exchange/kivCloudCoordinator.h"
#include "management/kivCalendarsListController.h"
#include "navigation/ProductLinks.h"
#include "navigation/kivOptionsAboutController.h"
#include "navigation/kivOptionsCells.h"
#include "navigation/kivOptionsController.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "reports/kivOptionsSendAndLoadController.h"
#include "reports/kivReportCurator.h"
#include "scheduling/calendars/kivCalendar.h"

using namespace platform::ui;

namespace options_settings {

// Indexed by section number. Entry 0 is null because the first group has no title, and
// titleForHeader returns before reading it, so the null never reaches localized().
constexpr const char* kHeaders[kivOptionsSettingsController::kSections] = {
    nullptr,           "Calendars",       "Diagram view",     "Timing",     "Ordinal numbers",
    "Default time units", "Gantt sections", "Gantt diagram toning", "iCloud", "Reports",
    "Calendar events", "User Guide",      "System",           "PDF options", "Base calendar"};

const platform::gfx::Color kPurple = platform::gfx::Color::rgba(0.5, 0.0, 0.5);

// Fetched anew on each call and may be null, so callers test it before use and fall back to a
// default such as false, 0 or an empty text.
std::shared_ptr<AppDelegate_Base> app() { return AppServices::appDelegate(); }

// The settings row and the user defaults take each change at once, so a restart finds it.
void persist() {
    if (auto a = app()) a->saveState();
}

// Called by the setters that need the diagram on screen refreshed at once. Without an app object
// it does nothing.
void redraw() {
    if (auto a = app()) a->updateDiagrammView();
}

// A switch row: its title, how it reads and how it applies a value.
struct SwitchRow {
    // The section and row together are the key that switchRowAt searches by. The title is a
    // localization key, translated only when the cell is made.
    long section, row;
    const char* title;
    std::function<bool()> get;
    std::function<void(bool)> set;
};

// Built on the first call and kept for the life of the program, so pointers into it stay valid.
// The lambdas capture nothing and ask for the app object on each use, and a getter that needs it
// reports false when there is none. A new switch needs an entry here with a free section and row,
// and a row count for its section that covers it.
const std::vector<SwitchRow>& switchRows() {
    static const std::vector<SwitchRow> rows = {
        {2, 0, "Show grid", [] { return app() && app()->isGrid(); },
         [](bool v) {
             if (auto a = app()) a->setIsGrid(v);
         }},
        {2, 1, "Draw shadows", [] { return kivObject::isShadow(); },
         [](bool v) {
             kivObject::setShadow(v);
             redraw();
         }},
        {2, 2, "Show object numbers", [] { return kivObject::isListOrders(); },
         [](bool v) {
             kivObject::setListOrders(v);
             redraw();
         }},
        {2, 3, "Use object panel", [] { return app() && app()->isUseObjectPad(); },
         [](bool v) {
             if (auto a = app()) a->setIsUseObjectPad(v);
         }},
        {2, 4, "Tactical coloring", [] { return kivObject::isTacticalColoring(); },
         [](bool v) {
             kivObject::setTacticalColoring(v);
             redraw();
         }},
        {2, 5, "Auto thumbnails", [] { return kivObject::isAutoThumbnails(); },
         [](bool v) { kivObject::setUseAutoThumbnails(v); }},
        {3, 0, "Autoplanner", [] { return kivObject::isAutoplanner(); }, [](bool v) { kivObject::setUseAutoplanner(v); }},
        {3, 1, "Use Timing Keepers", [] { return kivObject::isUseTimingKeepers(); },
         [](bool v) { kivObject::setUseTimingKeepers(v); }},
        {4, 0, "Auto-numbering", [] { return kivObject::isAutoOrder(); }, [](bool v) { kivObject::setUseAutoOrder(v); }},
        {5, 1, "Last used time units", [] { return kivObject::defaultTimeUnitsPolicy() == TimeUnitsPolicyLastUsed; },
         [](bool v) { kivObject::setDefaultTimeUnitsPolicy(v ? TimeUnitsPolicyLastUsed : TimeUnitsPolicyFixed); }},
        {6, 0, "Work resources", [] { return app() && app()->isGanttWRSection(); },
         [](bool v) {
             if (auto a = app()) a->setIsGanttWRSection(v);
             redraw();
         }},
        {6, 1, "Material resources", [] { return app() && app()->isGanttMRSection(); },
         [](bool v) {
             if (auto a = app()) a->setIsGanttMRSection(v);
             redraw();
         }},
        {6, 2, "Locations", [] { return app() && app()->isGanttLocationSection(); },
         [](bool v) {
             if (auto a = app()) a->setIsGanttLocationSection(v);
             redraw();
         }},
        {7, 0, "Names area", [] { return app() && app()->isGanttNamesToning(); },
         [](bool v) {
             if (auto a = app()) a->setIsGanttNamesToning(v);
             redraw();
         }},
        {7, 1, "Timings area", [] { return app() && app()->isGanttDiagramToning(); },
         [](bool v) {
             if (auto a = app()) a->setIsGanttDiagramToning(v);
             redraw();
         }},
        {8, 0, "Enable iCloud sharing", [] { return kivCloudCoordinator::coordinator().isCloudEnabled(); },
         [](bool v) { kivCloudCoordinator::coordinator().setIsCloudEnabled(v); }},
        {11, 1, "Show in lists", [] { return app() && app()->isUserGuideInLists(); },
         [](bool v) {
             if (auto a = app()) a->setIsUserGuideInLists(v);
         }},
        {12, 2, "Low memory mode", [] { return app() && app()->isLowMemoryMode(); },
         [](bool v) {
             if (auto a = app()) a->setIsLowMemoryMode(v);
         }},
        {13, 0, "Add second page", [] { return app() && app()->isAddSecondPage(); },
         [](bool v) {
             if (auto a = app()) a->setIsAddSecondPage(v);
         }},
        {14, 0, "General calendar", [] { return kivCalendar::isSafeCalendar(); },
         [](bool v) { kivCalendar::setIsSafeCalendar(v); }},
    };
    return rows;
}

// Linear search by index path. Null means the row is not a switch, which cellForRow takes as the
// signal to try the other row kinds.
const SwitchRow* switchRowAt(const IndexPath& ip) {
    for (const auto& r : switchRows())
        if (r.section == ip.section && r.row == ip.row) return &r;
    return nullptr;
}

bool is(const IndexPath& ip, long section, long row) { return ip.section == section && ip.row == row; }

// A label laid out as the text rows' captions.
std::shared_ptr<Label> captionLabel(TableViewCell& cell, const std::string& text) {
    // Leaves 10 points on each side: a 320 point cell gives a 300 point label. The lower bound of
    // 0 keeps a cell narrower than 20 points from producing a negative width.
    const double w = std::max(cell.contentView().bounds().width - 20, 0.0);
    auto label = std::make_shared<Label>(platform::Rect{10, 5, w, 25});
    label->setFont(platform::gfx::Font::systemFont(18));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.7);
    label->setBackgroundColor(platform::gfx::Color::clear());
    label->setAutoresizingMask(FlexibleWidth);
    label->setText(text);
    return label;
}

// Turns a cleared editor into "no value", so the text setters receive nullopt and not an empty
// string.
std::optional<std::string> nonEmpty(const std::string& s) {
    if (s.empty()) return std::nullopt;
    return s;
}

}  // namespace options_settings

std::shared_ptr<kivOptionsSettingsController> kivOptionsSettingsController::initWithDelegate(
    const std::shared_ptr<RootScreen>& delegate) {
    // Shared ownership is required here: textCell and didSelectRow call shared_from_this(), which
    // fails on an object that no shared_ptr owns.
    return std::make_shared<kivOptionsSettingsController>(delegate);
}

// The delegate comes in as a weak pointer, so handing it over does not keep the root screen alive.
// Code that uses kivDelegate() therefore tests the result each time.
kivOptionsSettingsController::kivOptionsSettingsController(std::weak_ptr<RootScreen> delegate)
    : TableViewController(TableViewStyle::Grouped), kivDelegate_(std::move(delegate)) {
    setPreferredContentSize(kivOptionsController::kPanelSize);
    setTitle(platform::localized("Settings"));
}

// The cloud observer's callback captures a raw this, so it must be gone before the object is. This
// covers a controller destroyed without a preceding viewWillDisappear.
kivOptionsSettingsController::~kivOptionsSettingsController() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

// Maps a stored version count to one of the four segments 5, 10, 15 and 20, the reverse of
// cloudVersionsChanged. Integer division rounds down, and the result is held within 0 to 3: 10
// gives 2 - 1 = 1, 12 also gives 1, 0 gives -1 and so 0, and 50 gives 9 and so 3.
long kivOptionsSettingsController::versionsSegment(int64_t count) {
    return std::min<int64_t>(std::max<int64_t>(count / 5 - 1, 0), 3);
}

std::string kivOptionsSettingsController::cloudFooter(int64_t status) {
    return kivCloudCoordinator::cloudStatusDescription(status) + "\n\n" + platform::localized("iCloud Warning");
}

// The full reload makes each row reread its setting, which picks up changes made on a screen
// pushed from here. The observing_ flag keeps a second appearance without a disappearance between
// them from registering the cloud callback twice.
void kivOptionsSettingsController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    tableView().reloadData();
    if (!observing_) {
        observing_ = true;
        platform::NotificationCenter::defaultCenter().addObserver(
            kCloudNotification, nullptr, [this](const auto&) { cloudNotification(); }, this);
    }
}

// Clearing the flag together with the observer lets the next viewWillAppear register again. If
// only one of the two were reset, cloud updates would be lost or handled twice.
void kivOptionsSettingsController::viewWillDisappear(bool animated) {
    TableViewController::viewWillDisappear(animated);
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    observing_ = false;
}

// Section 8 holds the iCloud switch, the version count and the footer that describes the current
// cloud status, so the other sections need no reload.
void kivOptionsSettingsController::cloudNotification() { tableView().reloadSections({8}, RowAnimation::Automatic); }

// A section outside 0 to kSections - 1 gets no rows, which also keeps the index inside the row
// count array.
long kivOptionsSettingsController::numberOfRows(TableView&, long section) {
    return section >= 0 && section < kSections ? kRowsPerSection[section] : 0;
}

std::optional<std::string> kivOptionsSettingsController::titleForHeader(TableView&, long section) {
    if (section <= 0 || section >= kSections) return std::nullopt;
    return platform::localized(options_settings::kHeaders[section]);
}

std::optional<std::string> kivOptionsSettingsController::titleForFooter(TableView&, long section) {
    switch (section) {
        case 2: return platform::localized("Copyright footer template");
        case 7: return platform::localized("Gantt diagram toning desc");
        case 8: return cloudFooter(kivCloudCoordinator::cloudStatus());
        // The two parts are joined with no separator, so any space or line break between them has
        // to be part of the translated strings.
        case 10: return platform::localized("Template desc 1") + platform::localized("Template desc 2");
        case 13: return platform::localized("PDF options footer");
        case 14: return platform::localized("Base calendar desc");
        default: return std::nullopt;
    }
}

// Heights follow the fixed frames inside the cells. The event name row needs 60 because its field
// spans 30 to 55, the description row 90 because its text view ends at 30 + 55 = 85, and the first
// promo row 73 because its image is that tall. Changing a frame means checking the height here.
std::optional<double> kivOptionsSettingsController::heightForRow(TableView&, const IndexPath& ip) {
    using options_settings::is;
    if (is(ip, 0, 2) || is(ip, 0, 3) || is(ip, 8, 1) || is(ip, 12, 0)) return 73;
    if (is(ip, 10, 0)) return 60;
    if (is(ip, 10, 1)) return 90;
    return 45;
}

// Each promo row has its own reuse identifier and its content depends on nothing else, so a
// dequeued cell is returned as it is. Only a new cell gets subviews; adding them on reuse would
// stack duplicates.
std::shared_ptr<TableViewCell> kivOptionsSettingsController::promoCell(TableView& tableView, bool pleadora) {
    const char* id = pleadora ? "CellIdentifierPld" : "CellIdentifierLnT";
    auto cell = tableView.dequeueReusableCell(id);
    if (cell) return cell;
    cell = std::make_shared<TableViewCell>(CellStyle::Subtitle, id);
    cell->setAccessoryType(AccessoryType::None);
    const double w = cell->contentView().bounds().width;
    auto image = std::make_shared<ImageView>(pleadora ? platform::Rect{0, 0, w, 73} : platform::Rect{0, 8, w, 53});
    if (auto art = screenArtwork(pleadora ? "PleadoraCell.png" : "lntLogo320.png")) image->setImage(*art);
    image->setAutoresizingMask(FlexibleWidth);
    image->setTag(pleadora ? 71 : 72);
    if (pleadora) cell->contentView().setBackgroundColor(platform::gfx::Color::rgba(0.6, 0.8, 1.0));
    // Without its artwork the row still says what it offers.
    auto label = std::make_shared<Label>(platform::Rect{20, pleadora ? 20.0 : 18.0, std::max(w - 40, 0.0), 33});
    label->setText(platform::localized(pleadora ? "Pleadora" : "Lintaro"));
    label->setFont(platform::gfx::Font::boldSystemFont(pleadora ? 28 : 24));
    label->setTextColor(pleadora ? platform::gfx::Color::white(1) : platform::gfx::Color::rgba(1.0, 0.6, 0.2));
    label->setBackgroundColor(platform::gfx::Color::clear());
    label->setAutoresizingMask(FlexibleWidth);
    // The image goes in first so that the label, added after it, lies on top.
    cell->contentView().addSubview(image);
    cell->contentView().addSubview(label);
    return cell;
}

// Builds the three editor cells once and keeps them in members instead of the table's reuse queue,
// so a reload hands back the same editor with the text typed so far. The stored text is therefore
// read only when a cell is first built.
std::shared_ptr<TableViewCell> kivOptionsSettingsController::textCell(TableView& tableView, const IndexPath& ip) {
    auto a = options_settings::app();
    auto self = std::dynamic_pointer_cast<kivOptionsSettingsController>(shared_from_this());
    if (options_settings::is(ip, 2, 6)) {
        if (!copyrightEditCell_) {
            auto cell = std::make_shared<TableViewCell>(CellStyle::Default, "CellIdentifierCopyright");
            cell->setSelectionStyle(CellSelectionStyle::None);
            const auto b = cell->contentView().bounds();
            auto field = std::make_shared<TextField>(platform::Rect{10, 10, std::max(b.width - 20, 0.0), std::max(b.height - 20, 0.0)});
            field->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
            field->setBackgroundColor(platform::gfx::Color::clear());
            field->setTextColor(options_settings::kPurple);
            field->setFont(platform::gfx::Font::systemFont(17));
            // The tag is how textFieldDidEndEditing tells which setting to write, since both text
            // fields share this controller as their delegate.
            field->setTag(kCopyrightTag);
            field->setPlaceholder(platform::localized("Enter copyright string"));
            field->setClearButtonMode(TextFieldViewMode::Always);
            field->setDelegate(std::static_pointer_cast<TextFieldDelegate>(self));
            field->setText(a && a->copyrightString() ? *a->copyrightString() : "");
            cell->contentView().addSubview(field);
            copyrightEditCell_ = cell;
        }
        return copyrightEditCell_;
    }
    if (options_settings::is(ip, 10, 0)) {
        if (!calNameTemplateCell_) {
            auto cell = std::make_shared<TableViewCell>(CellStyle::Default, "CellIdentifierCalName");
            cell->setSelectionStyle(CellSelectionStyle::None);
            cell->contentView().addSubview(options_settings::captionLabel(*cell, platform::localized("Event name template")));
            const auto w = std::max(cell->contentView().bounds().width - 20, 0.0);
            auto field = std::make_shared<TextField>(platform::Rect{10, 30, w, 25});
            field->setAutoresizingMask(FlexibleWidth);
            field->setBackgroundColor(platform::gfx::Color::clear());
            field->setTextColor(options_settings::kPurple);
            field->setFont(platform::gfx::Font::systemFont(18));
            field->setTag(kEventTitleTag);
            field->setPlaceholder(platform::localized("Enter template string"));
            field->setClearButtonMode(TextFieldViewMode::Always);
            field->setDelegate(std::static_pointer_cast<TextFieldDelegate>(self));
            field->setText(a ? a->calendarEventTitleTemplate() : "");
            cell->contentView().addSubview(field);
            calNameTemplateCell_ = cell;
        }
        return calNameTemplateCell_;
    }
    // Reached for whatever index path the two checks above did not take. cellForRow sends only
    // three paths here, so this one is section 10, row 1.
    if (!calDescTemplateCell_) {
        auto cell = std::make_shared<TableViewCell>(CellStyle::Default, "CellIdentifierCalDesc");
        cell->setSelectionStyle(CellSelectionStyle::None);
        cell->contentView().addSubview(options_settings::captionLabel(*cell, platform::localized("Event description template")));
        const auto w = std::max(cell->contentView().bounds().width - 10, 0.0);
        auto view = std::make_shared<TextView>(platform::Rect{5, 30, w, 55});
        view->setAutoresizingMask(FlexibleWidth);
        view->setBackgroundColor(platform::gfx::Color::clear());
        view->setTextColor(options_settings::kPurple);
        view->setFont(platform::gfx::Font::systemFont(15));
        view->setTag(kEventNotesTag);
        view->setTextDelegate(std::static_pointer_cast<TextViewDelegate>(self));
        view->setText(a ? a->calendarEventNotesTemplate() : "");
        cell->contentView().addSubview(view);
        calDescTemplateCell_ = cell;
    }
    return calDescTemplateCell_;
}

// Tries the switch table first, then the special rows, and ends with the plain disclosure rows.
// Because of that order, an entry added to the switch table hides a branch below that has the same
// section and row.
std::shared_ptr<TableViewCell> kivOptionsSettingsController::cellForRow(TableView& tableView, const IndexPath& ip) {
    using options_settings::is;
    if (const auto* sw = options_settings::switchRowAt(ip)) {
        // The callback runs long after this call returns, so it captures its own copy of the index
        // path and not the reference parameter.
        const IndexPath at = ip;
        return options_cells::switchCell(tableView, this, platform::localized(sw->title), sw->get(),
                                         [this, at](bool on) { switchChanged(at, on); });
    }
    if (is(ip, 2, 6) || is(ip, 10, 0) || is(ip, 10, 1)) return textCell(tableView, ip);
    if (is(ip, 0, 2)) return promoCell(tableView, true);
    if (is(ip, 0, 3)) return promoCell(tableView, false);
    if (is(ip, 5, 0)) {
        std::vector<std::string> units;
        // Unit types run from 1 to 6 while segments run from 0 to 5. A stored unit of 3 selects
        // segment 2, and unitsChanged adds the 1 back.
        for (int32_t u = 1; u <= 6; ++u) units.push_back(kivObject::periodTypeString(u, true));
        options_cells::SegmentLayout layout;
        layout.segmentTop = 5;
        return options_cells::segmentCell(tableView, "CellIdentifierTimeUnits", this, "", units,
                                          kivObject::defaultTimeUnits() - 1, [this](long s) { unitsChanged(s); }, layout);
    }
    if (is(ip, 8, 1)) {
        return options_cells::segmentCell(tableView, "CellIdentifierCloudVer", this, platform::localized("iCloud max version"),
                                          {"5", "10", "15", "20"},
                                          versionsSegment(kivCloudCoordinator::coordinator().versionsCount()),
                                          [this](long s) { cloudVersionsChanged(s); });
    }
    if (is(ip, 12, 0)) {
        auto a = options_settings::app();
        // The stored level is the segment index itself and not a number of minutes: 0 is "Never",
        // 1 is one minute, 2 is five and 3 is ten. Reordering the titles would change what saved
        // levels mean.
        return options_cells::segmentCell(
            tableView, "CellIdentifierSave", this, platform::localized("Autosave frequency"),
            {platform::localized("Never"), platform::localized("1 min"), platform::localized("5 min"), platform::localized("10 min")},
            a ? a->autoSaveLevel() : 0, [this](long s) { autosaveChanged(s); });
    }
    // The calendar and page format rows share one reuse identifier, so both branches set the title
    // and the detail text. A cell last used by the other row would otherwise keep its old words.
    if (is(ip, 1, 1) || is(ip, 9, 1)) {
        constexpr const char* kId = "CellIdentifierFormat";
        auto cell = tableView.dequeueReusableCell(kId);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Value1, kId);
        cell->setSelectionStyle(CellSelectionStyle::None);
        cell->setAccessoryType(AccessoryType::DisclosureIndicator);
        auto a = options_settings::app();
        if (ip.section == 1) {
            cell->textLabel().setText(platform::localized("Default calendar"));
            if (auto* d = cell->detailTextLabel()) d->setText(kivCalendar::defaultCalendarName());
        } else {
            cell->textLabel().setText(platform::localized("Page format"));
            if (auto* d = cell->detailTextLabel()) d->setText(AppDelegate_Base::pageFormatName(a ? a->prefferedFormat() : 0));
        }
        return cell;
    }
    if (is(ip, 0, 1)) {
        constexpr const char* kId = "CellIdentifierGuide";
        auto cell = tableView.dequeueReusableCell(kId);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Subtitle, kId);
        // Offered only when the guide's address is configured.
        const bool linked = !product_links::localizedAddress(product_links::kUserGuideLinkKey).empty();
        // Accessory and selection style are set in both cases, because a reused cell keeps
        // whatever it was given before.
        cell->setAccessoryType(linked ? AccessoryType::DisclosureIndicator : AccessoryType::None);
        cell->setSelectionStyle(linked ? CellSelectionStyle::Blue : CellSelectionStyle::None);
        cell->textLabel().setText(platform::localized("Download User Guide"));
        cell->textLabel().setAdjustsFontSizeToFitWidth(true);
        cell->textLabel().setMinimumScaleFactor(0.5);
        if (auto* d = cell->detailTextLabel()) d->setText(platform::localized("User Guide format"));
        return cell;
    }
    constexpr const char* kId = "CellIdentifierSend";
    auto cell = tableView.dequeueReusableCell(kId);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, kId);
    cell->setAccessoryType(AccessoryType::DisclosureIndicator);
    // These rows share a reuse identifier but only some have an icon. Clearing it first keeps a
    // reused cell from showing another row's picture, also when the artwork cannot be loaded.
    cell->imageView().setImage(std::nullopt);
    const char* title = "";
    const char* image = nullptr;
    if (is(ip, 0, 0)) {
        title = "About Plenvio";
        image = "infoCubeWhite.png";
    } else if (is(ip, 1, 0)) {
        title = "Manage calendars";
        image = "calendarCube.png";
    } else if (is(ip, 9, 0)) {
        title = "Add default reports";
    } else if (is(ip, 11, 0)) {
        title = "Restore User Guide";
    } else if (is(ip, 12, 1)) {
        title = "Restore lost objects";
    }
    cell->textLabel().setText(platform::localized(title));
    if (image) {
        if (auto art = screenArtwork(image)) cell->imageView().setImage(*art);
    }
    return cell;
}

// A null screen, or a controller that is not inside a navigation controller, makes this a no-op,
// so callers need no checks of their own.
void kivOptionsSettingsController::push(const std::shared_ptr<ViewController>& screen) {
    if (!screen) return;
    if (auto* nav = navigationController()) nav->pushViewController(screen, true);
}

// Acts only on the rows named below; taps on switch, segment and text rows are just deselected, as
// their controls report changes themselves. The local shared pointers d and self keep the root
// screen and this controller alive until the method returns, even if an action closes the menu.
void kivOptionsSettingsController::didSelectRow(TableView& tableView, const IndexPath& ip) {
    using options_settings::is;
    tableView.deselectRow(ip, true);
    auto d = kivDelegate();
    auto self = std::dynamic_pointer_cast<kivOptionsSettingsController>(shared_from_this());
    if (is(ip, 0, 0)) {
        push(kivOptionsAboutController::init());
    } else if (is(ip, 0, 1)) {
        options_cells::openAddress(product_links::localizedAddress(product_links::kUserGuideLinkKey));
    } else if (is(ip, 0, 2)) {
        push(kivPldController::initWithMode(kivPromoPanoView::kModeFullSize, self));
    } else if (is(ip, 0, 3)) {
        push(kivLntController::initWithMode(kivPromoPanoView::kModeFullSize, self));
    } else if (is(ip, 1, 0)) {
        // On a tablet the root screen opens the calendars; elsewhere the list is pushed onto the
        // same navigation stack as this screen.
        if (Device::isTablet()) {
            if (d) d->openCalendars();
        } else {
            push(kivCalendarsListController::initWithMode(kivCalendarsListController::kManage, {}));
        }
    } else if (is(ip, 1, 1)) {
        using Calendars = kivCalendarsListController;
        // The mode is a set of flags joined with a bitwise or. Passing self makes this controller
        // the receiver of the choice, which arrives in selectedCalendar.
        push(Calendars::initWithMode(Calendars::kNaturalRow | Calendars::kNoEditing | Calendars::kPickerTitle, self));
    } else if (is(ip, 9, 0)) {
        kivReportCurator::addStandartReports();
        // Saved before the alert is shown, so the message reports a change that has already been
        // handed over for saving.
        options_settings::persist();
        AlertView alert(platform::localized("Reports"), platform::localized("Standart reports added to the reports list."),
                        platform::localized("Ok"));
        alert.show();
    } else if (is(ip, 9, 1)) {
        push(std::make_shared<kivOptionFormatController>(kivDelegate_));
    } else if (is(ip, 11, 0)) {
        if (d) d->restoreUserGuide();
    } else if (is(ip, 12, 1)) {
        auto a = options_settings::app();
        // The result is the diagram to show, with 0 meaning there is none. In that case, or
        // without a root screen, the menu stays open; otherwise the diagram is shown first and the
        // menu closed after it.
        const uint64_t diagram = a ? a->restoreLostObject() : 0;
        if (diagram != 0 && d) {
            d->showDiagramm(diagram);
            d->dismissOptions();
        }
    }
}

// Finds the row again by its index path, applies the value and then saves, in that order, so the
// saved state includes the change. Section 8 is reloaded so that its footer is built from the
// cloud status after the switch.
void kivOptionsSettingsController::switchChanged(const IndexPath& ip, bool on) {
    const auto* row = options_settings::switchRowAt(ip);
    if (!row) return;
    row->set(on);
    options_settings::persist();
    if (ip.section == 8) tableView().reloadSections({8}, RowAnimation::Automatic);
}

// A negative segment means no selection and is ignored; without the check, -1 would be stored as
// unit 0, outside the 1 to 6 the row offers.
void kivOptionsSettingsController::unitsChanged(long segment) {
    if (segment < 0) return;
    kivObject::setDefaultTimeUnits(static_cast<int32_t>(segment + 1));
}

// Turns the segment into a count: 0 gives 5, 2 gives 5 * 2 + 5 = 15 and 3 gives 20. It must stay
// the reverse of versionsSegment, or the row would show a different choice after a reload.
void kivOptionsSettingsController::cloudVersionsChanged(long segment) {
    if (segment < 0) return;
    kivCloudCoordinator::coordinator().setVersionsCount(5 * segment + 5);
}

void kivOptionsSettingsController::autosaveChanged(long segment) {
    if (segment < 0) return;
    if (auto a = options_settings::app()) a->setAutoSaveLevel(segment);
}

// Called by the calendar list pushed from section 1. The default is set before the row is reloaded
// because the cell reads its detail text from defaultCalendarName(), and the pop then returns to a
// row that is up to date.
void kivOptionsSettingsController::selectedCalendar(const std::shared_ptr<kivCalendar>& calendar) {
    kivCalendar::setDefaultCalendar(calendar);
    options_settings::persist();
    tableView().reloadRows({IndexPath{1, 1}}, RowAnimation::None);
    if (auto* nav = navigationController()) nav->popViewController(true);
}

// Closing either promo screen closes the whole options menu through the root screen, not just the
// pushed page. With the root screen gone nothing happens.
void kivOptionsSettingsController::dismissLntController() {
    if (auto d = kivDelegate()) d->dismissOptions();
}
void kivOptionsSettingsController::dismissPldController() {
    if (auto d = kivDelegate()) d->dismissOptions();
}

// Return ends the edit by giving up the keyboard focus; the text itself is saved in
// textFieldDidEndEditing. The false result tells the field to do nothing further with the key.
bool kivOptionsSettingsController::textFieldShouldReturn(TextField& field) {
    field.resignFirstResponder();
    return false;
}

// Writes the finished text to the setting chosen by the field's tag and saves once per edit. A
// field with another tag returns early, so nothing is stored or saved for it.
void kivOptionsSettingsController::textFieldDidEndEditing(TextField& field) {
    field.resignFirstResponder();
    auto a = options_settings::app();
    if (!a) return;
    if (field.tag() == kCopyrightTag) {
        a->setCopyrightString(options_settings::nonEmpty(field.text()));
    } else if (field.tag() == kEventTitleTag) {
        a->setCalendarEventTitleTemplate(options_settings::nonEmpty(field.text()));
    } else {
        return;
    }
    options_settings::persist();
}

// Unlike the two fields, the description template is stored and saved on every change, so it needs
// no step when editing ends. Erasing the last character stores no value.
void kivOptionsSettingsController::textViewDidChange(TextView& view) {
    auto a = options_settings::app();
    if (!a) return;
    a->setCalendarEventNotesTemplate(options_settings::nonEmpty(view.text()));
    options_settings::persist();
}
