// The two pickers the Send & Load page pushes: the CSV text encoding and the page format.
#include "core/AppDelegate_Base.h"
#include "core/screens/RootScreen.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/TextEncoding.h"
#include "platform/ui/controllers/NavigationController.h"
#include "reports/kivOptionsSendAndLoadController.h"

using namespace platform::ui;

namespace optionpickers {
constexpr platform::Size kPanelSize{450, 600};
}

// Built on the first call and shared from then on, so the returned reference stays valid. The
// order is the row order: cellForRow and didSelectRow both index this list by row, which keeps the
// name shown and the encoding sent together.
const std::vector<kivOptionsEncodingController::Choice>& kivOptionsEncodingController::choices() {
    static const std::vector<Choice> list{{"UTF-8", static_cast<uint64_t>(platform::StringEncoding::UTF8)},
                                          {"ASCII", static_cast<uint64_t>(platform::StringEncoding::ASCII)},
                                          {"Unicode", static_cast<uint64_t>(platform::StringEncoding::Unicode)},
                                          {"Windows 1251 (ASCII Cyrillic)", static_cast<uint64_t>(platform::StringEncoding::WindowsCP1251)},
                                          {"MacOS Roman", static_cast<uint64_t>(platform::StringEncoding::MacOSRoman)}};
    return list;
}

kivOptionsEncodingController::kivOptionsEncodingController(std::weak_ptr<RootScreen> delegate, int32_t format)
    : TableViewController(TableViewStyle::Plain), kivDelegate_(std::move(delegate)), format_(format) {
    setTitle(platform::localized("Encoding"));
    setPreferredContentSize(optionpickers::kPanelSize);
}

long kivOptionsEncodingController::numberOfRows(TableView&, long) { return static_cast<long>(choices().size()); }

std::shared_ptr<TableViewCell> kivOptionsEncodingController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    constexpr const char* kId = "CellIdentifierEncoding";
    auto cell = tableView.dequeueReusableCell(kId);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, kId);
    // The names go through localization like other labels. at() throws for a row outside the list
    // instead of reading past its end.
    cell->textLabel().setText(platform::localized(choices().at(static_cast<size_t>(indexPath.row)).text));
    cell->setAccessoryType(AccessoryType::DisclosureIndicator);
    return cell;
}

// Sends at once and leaves the picker on the stack, so another encoding can be tapped afterwards.
void kivOptionsEncodingController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    auto d = kivDelegate_.lock();
    // With a format other than CSV, or once the root screen is gone, a tap just deselects the row.
    if (!d || format_ != ExportFormatCSV) return;
    d->sendCSV(choices().at(static_cast<size_t>(indexPath.row)).encoding);
}

kivOptionFormatController::kivOptionFormatController(std::weak_ptr<RootScreen> delegate)
    : TableViewController(TableViewStyle::Grouped), kivDelegate_(std::move(delegate)) {
    setTitle(platform::localized("Select page format"));
    setPreferredContentSize(optionpickers::kPanelSize);
}

std::optional<std::string> kivOptionFormatController::titleForFooter(TableView&, long) {
    return platform::localized("Format set footer");
}

std::shared_ptr<TableViewCell> kivOptionFormatController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    constexpr const char* kId = "CellIdentifierPageFormat";
    auto cell = tableView.dequeueReusableCell(kId);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, kId);
    // The row number is the page format code itself: row 2 shows pageFormatName(2) and stores 2
    // when tapped. The rows therefore cannot be reordered without a mapping between the two.
    const auto code = static_cast<int32_t>(indexPath.row);
    cell->textLabel().setText(AppDelegate_Base::pageFormatName(code));
    auto app = AppDelegate_Base::sharedDelegate();
    // Without an application delegate no row is marked.
    cell->setAccessoryType(app && app->prefferedFormat() == code ? AccessoryType::Checkmark : AccessoryType::None);
    return cell;
}

void kivOptionFormatController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const auto code = static_cast<int32_t>(indexPath.row);
    auto app = AppDelegate_Base::sharedDelegate();
    // Tapping the current format neither stores it again nor notifies the root screen.
    if (app && app->prefferedFormat() != code) {
        // Stored before the root screen is told, so that a handler reading the preferred format
        // gets the new one. The choice is kept even when the root screen no longer exists.
        app->setPrefferedFormat(code);
        if (auto d = kivDelegate_.lock()) d->pageFormatChanged();
    }
    // Outside the condition above, so tapping the format already in use also closes the picker.
    // The checkmark needs no update here because the page is leaving.
    if (auto* nav = navigationController()) nav->popViewController(true);
}
