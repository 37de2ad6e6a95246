/*
 * Shows and opens for change the fonts of an object's name, description and description label, one
 * table section for each. AppearanceFontKind turns a section number into the matching getters,
 * setters, defaults and texts, so the page itself handles the sections alike. The object is
 * fetched through a weakly held host whenever a cell is built. Choosing a face or size happens in
 * pushed controllers, which receive the same host and the section number.
 */
#include "inspector/kivCardAppearanceController.h"

#include "inspector/kivCardAppearanceFontFaceController.h"
#include "inspector/kivCardAppearanceFontSizeController.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/NavigationController.h"

using platform::ui::AccessoryType;
using platform::ui::CellSelectionStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

// ---- the three kinds ----

OptString AppearanceFontKind::face(const kivObject& o) const {
    // A mode other than Name or Description falls through to the description label, here and in
    // the methods below. Getter and setter have to keep the same mapping, or a font would be read
    // from one text and written to another.
    if (mode == Name) return o.nameFontFace();
    if (mode == Description) return o.descriptionFontFace();
    return o.descriptionLabelFontFace();
}

void AppearanceFontKind::setFace(kivObject& o, const OptString& face) const {
    if (mode == Name) o.setNameFontFace(face);
    else if (mode == Description) o.setDescriptionFontFace(face);
    else o.setDescriptionLabelFontFace(face);
}

int64_t AppearanceFontKind::size(const kivObject& o) const {
    if (mode == Name) return o.nameFontSize();
    if (mode == Description) return o.descriptionFontSize();
    return o.descriptionLabelFontSize();
}

void AppearanceFontKind::setSize(kivObject& o, int64_t size) const {
    if (mode == Name) o.setNameFontSize(size);
    else if (mode == Description) o.setDescriptionFontSize(size);
    else o.setDescriptionLabelFontSize(size);
}

platform::gfx::Font AppearanceFontKind::objectFont(const kivObject& o) const {
    if (mode == Name) return o.nameFont();
    if (mode == Description) return o.descriptionFont();
    // The label is drawn in the bold description font, and its defaults below come from the same
    // bold variant.
    return o.boldDescriptionFont();
}

platform::gfx::Font AppearanceFontKind::defaultFont() const {
    if (mode == Name) return kivObject::defaultNameFont();
    if (mode == Description) return kivObject::defaultDescriptionFont();
    return kivObject::defaultBoldDescriptionFont();
}

int64_t AppearanceFontKind::defaultSize() const {
    if (mode == Name) return kivObject::defaultNameFontSize();
    if (mode == Description) return kivObject::defaultDescriptionFontSize();
    return kivObject::defaultBoldDescriptionFontSize();
}

std::string AppearanceFontKind::sampleText(const kivObject* o) const {
    if (o != nullptr) {
        // The description label has no text of its own to show, so its sample uses the
        // description. A missing object or an empty text gives the localized sample sentence.
        const OptString text = mode == Name ? o->name() : o->description();
        if (text && !text->empty()) return *text;
    }
    return platform::localized("Sample text using all letters.");
}

const char* AppearanceFontKind::header() const {
    if (mode == Name) return "Name font";
    if (mode == Description) return "Description font";
    return "Description label font";
}

// ---- the page ----

kivCardAppearanceController::kivCardAppearanceController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Appearance"));
}

void kivCardAppearanceController::viewWillAppear(bool animated) {
    // Runs on each return to the page, so a face or size changed while another controller was on
    // top shows up in the rows.
    tableView().reloadData();
    TableViewController::viewWillAppear(animated);
}

std::optional<std::string> kivCardAppearanceController::titleForHeader(TableView&, long section) {
    // header() would answer any unknown section with the label's title, so the range is checked
    // first. Its result is a key that still has to be localized.
    if (section < 0 || section >= AppearanceFontKind::kCount) return std::nullopt;
    return platform::localized(AppearanceFontKind(section).header());
}

std::shared_ptr<TableViewCell> kivCardAppearanceController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    const AppearanceFontKind kind(indexPath.section);
    auto h = kivDelegate();
    // The host may be gone and may have no object. The page still draws then, with the sample
    // sentence, the default font and the default captions.
    auto obj = h ? h->object() : nullptr;
    if (indexPath.row == RowSample) {
        auto cell = tableView.dequeueReusableCell(AppearanceSampleCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, AppearanceSampleCellIdentifier);
        cell->setSelectionStyle(CellSelectionStyle::None);
        cell->textLabel().setNumberOfLines(3);
        cell->textLabel().setText(kind.sampleText(obj.get()));
        cell->textLabel().setFont(obj ? kind.objectFont(*obj) : kind.defaultFont());
        return cell;
    }
    const bool face = indexPath.row == RowFace;
    const char* identifier = face ? AppearanceFaceCellIdentifier : AppearanceSizeCellIdentifier;
    auto cell = tableView.dequeueReusableCell(identifier);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Value2, identifier);
    cell->setAccessoryType(AccessoryType::DisclosureIndicator);
    std::string detail;
    if (face) {
        cell->textLabel().setText(platform::localized("Face name:"));
        const OptString f = obj ? kind.face(*obj) : std::nullopt;
        detail = f && !f->empty() ? *f : platform::localized("default face");
    } else {
        cell->textLabel().setText(platform::localized("Size:"));
        // Size 0 stands for "none chosen": an object with 12 shows "12", while one with 0, or no
        // object, shows the default caption.
        const int64_t size = obj ? kind.size(*obj) : 0;
        detail = size != 0 ? platform::format("%li", size) : platform::localized("default size");
    }
    if (auto* label = cell->detailTextLabel()) label->setText(detail);
    return cell;
}

void kivCardAppearanceController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    // Comes before the early return, so a tap on the sample row, which opens nothing, does not
    // leave it highlighted.
    tableView.deselectRow(indexPath, true);
    auto* nav = navigationController();
    if (nav == nullptr || indexPath.row == RowSample) return;
    if (indexPath.row == RowFace)
        nav->pushViewController(std::make_shared<kivCardAppearanceFontFaceController>(kivDelegate_, indexPath.section), true);
    else
        nav->pushViewController(std::make_shared<kivCardAppearanceFontSizeController>(kivDelegate_, indexPath.section), true);
}
