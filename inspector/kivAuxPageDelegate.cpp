/*
 * Builds the rows of an inspector page from the current object and carries out what its taps,
 * switch and edit commits ask for. model() gathers the sections; the callbacks stored in their
 * rows lead back into the open and commit methods. Those either push another controller or change
 * the object, mark it for saving, reload the affected section and tell the host, in that order.
 * The static functions take the object as an argument and need no page. The page itself must be
 * owned by a shared_ptr before model() runs, because the rows take references to it through
 * shared_from_this().
 */
#include "inspector/kivAuxPageDelegate.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "core/Vocabulary.h"
#include "core/kivAllocation.h"
#include "core/kivLocation.h"
#include "core/kivObject.h"
#include "inspector/kivCardAppearanceController.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivCardImageController.h"
#include "inspector/kivCardParmLinkController.h"
#include "inspector/kivCardkivURLLinkController.h"
#include "objects/screens/kivCardColorController.h"
#include "objects/screens/kivColorSampleLayer.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::CellSelectionStyle;
using platform::ui::CellStyle;
using platform::ui::TableViewCell;

namespace aux_page {

constexpr const char* kAddCell = "KivCardPortCell";
constexpr const char* kLocationCell = "KivCardParmLocCell";
constexpr double kFallbackWidth = 320;

platform::gfx::Color darkText() { return platform::gfx::Color::white(0.2); }

// Treats an unset optional and an empty string alike, so a link whose reference was stored as ""
// does not count as present when the rows are chosen.
bool hasText(const OptString& s) { return s.has_value() && !s->empty(); }

// Where the draws for a first tint come from; none: a generator seeded once per process.
std::function<uint32_t()>& randomSource() {
    // Built on the first call and handed out by reference, so what setRandomSource assigns is the
    // very object that randomComponent calls next.
    static std::function<uint32_t()> source;
    return source;
}

// A tint component for an object that has none yet: a uniform 32-bit draw scaled into [0, 1).
double randomComponent() {
    // A draw of 0x80000000 gives 0.5. A draw of 0xFFFFFFFF becomes 2^32 as a float and would give
    // exactly 1, so the minimum brings it down to about 0.99999994.
    uint32_t draw = 0;
    if (randomSource()) {
        draw = randomSource()();
    } else {
        static std::mt19937 generator{std::random_device{}()};
        // The generator's result type may be wider than 32 bits, but its values fit in 32, so the
        // cast loses nothing.
        draw = static_cast<uint32_t>(generator());
    }
    // In single precision a draw near 2^32 rounds up to 1: keep the result below it.
    return std::min(static_cast<float>(draw) * 0x1p-32f, std::nextafter(1.0f, 0.0f));
}

// A row that offers to add a missing value.
InspectorRow addRow(const char* key) {
    // Only the common look is set here. parmValueRow adds the edit state afterwards, and
    // parmSection replaces the accessories of the Appearance row, so a caller must make its own
    // changes after this call.
    InspectorRow row;
    row.text = platform::localized(key);
    row.reuseIdentifier = kAddCell;
    row.style = CellStyle::Subtitle;
    row.selectionStyle = CellSelectionStyle::None;
    row.textColor = darkText();
    row.accessory = row.editingAccessory = AccessoryType::DisclosureIndicator;
    row.height = kivAuxPageDelegate::kRowHeight;
    return row;
}

}  // namespace aux_page

kivAuxPageDelegate::kivAuxPageDelegate(std::weak_ptr<PageInspector> inspector)
    : kivInspectorPageDelegate(std::move(inspector)) {}

void kivAuxPageDelegate::setRandomSource(std::function<uint32_t()> source) {
    aux_page::randomSource() = std::move(source);
    // The source is process-wide, so the registered reset clears it; randomComponent then falls
    // back to its own generator.
    platform::registerReset("inspector.auxPageRandom", [] { aux_page::randomSource() = nullptr; });
}

InspectorPageModel kivAuxPageDelegate::model() {
    auto obj = object();
    // Without an object the page still reports three empty sections, so the fixed section numbers
    // that reloadSections passes to the table stay in range.
    if (!obj) return InspectorPageModel(3);
    return {flagSection(*obj), locationSection(*obj), parmSection(*obj)};
}

InspectorSection kivAuxPageDelegate::flagSection(kivObject& obj) {
    InspectorSection s;
    InspectorRow hidden;
    hidden.text = platform::localized("Hidden object");
    hidden.bold = true;
    hidden.fontSize = 17;
    hidden.reuseIdentifier = "CellIdentifierTC0R";
    hidden.style = CellStyle::Default;
    hidden.selectionStyle = CellSelectionStyle::None;
    hidden.height = kRowHeight;
    // The row's switch, shown in both modes; a cell of this identifier is shared with the
    // switch rows of the other pages, so it carries no view of its own beside it.
    std::weak_ptr<kivAuxPageDelegate> self = shared_from_this();
    // The switch holds the page weakly: the callback neither keeps the page alive nor does
    // anything once the page is gone. The second value enables the switch only while the card can
    // be edited, and lockChanged checks that again when the switch is used.
    hidden.toggle = InspectorSwitch{obj.isHiddenOrLocked(), isCanEdit(), [self](bool on) {
                                        if (auto page = self.lock()) page->lockChanged(on);
                                    }};
    s.rows.push_back(std::move(hidden));

    InspectorRow link = aux_page::addRow("Link to this object");
    link.select = [this] { openURLLink(); };
    s.rows.push_back(std::move(link));
    return s;
}

std::shared_ptr<kivAllocation> kivAuxPageDelegate::ownAllocation(kivObject& obj) {
    auto allocation = obj.allocation();
    // Ownership is decided by identity: the allocation must point back to this very object. No
    // allocation, or one that belongs to a group or parent, gives null.
    return allocation && allocation->object().get() == &obj ? allocation : nullptr;
}

InspectorRow kivAuxPageDelegate::locationRow(kivObject& obj, bool destinationRow, bool canEdit, bool editing,
                                            std::weak_ptr<kivLocationCellDelegate> self) {
    auto allocation = obj.allocation();
    auto destination = obj.destinationAllocation();
    std::shared_ptr<kivLocation> location;
    uint64_t roles = 0;
    int32_t mode = kivLocationCell::kModeOwn;
    bool exists = false;
    if (!destinationRow && allocation) {
        location = allocation->location();
        roles = allocation->locationRoles();
        auto owner = allocation->object();
        // Three cases: the allocation points back to obj (own), to an object of group type (from
        // the group), or to anything else, including no owner at all (from the parent). Only the
        // first counts as existing, which decides between delete and insert below.
        mode = owner.get() == &obj                              ? kivLocationCell::kModeOwn
               : owner && owner->kivType() == ObjectTypeGroup ? kivLocationCell::kModeFromGroup
                                                                : kivLocationCell::kModeFromParent;
        exists = mode == kivLocationCell::kModeOwn;
    }
    // A destination is not checked for its owner as the source is: whatever allocation the object
    // has there counts as existing. Without one, the row keeps an empty location and zero roles
    // but still shows the destination mode.
    if (destinationRow) {
        mode = kivLocationCell::kModeDestination;
        if (destination) {
            location = destination->location();
            roles = destination->locationRoles();
            exists = true;
        }
    }
    InspectorRow r;
    r.reuseIdentifier = aux_page::kLocationCell;
    r.style = CellStyle::Default;
    r.height = kRowHeight;
    r.accessory = AccessoryType::None;
    r.editingAccessory = AccessoryType::DisclosureIndicator;
    r.selectionStyle = canEdit && editing ? CellSelectionStyle::Default : CellSelectionStyle::None;
    // A locked card offers no delete, and no insert either: nothing would be stored.
    r.canEdit = canEdit;
    // An inherited source allocation leaves exists false, so its row shows a location and yet
    // offers insert. Committing that insert opens the location list, and the choice made there
    // becomes an own allocation through placeLocation.
    r.editingStyle = exists ? CellEditingStyle::Delete : CellEditingStyle::Insert;
    r.detail = location ? location->name().value_or("") : std::string();  // for readers of the table
    r.makeCell = [] { return std::make_shared<kivLocationCell>(CellStyle::Default, aux_page::kLocationCell); };
    // The values are captured when the row is built, so the cell shows that moment's state until
    // the row is built again. All four setters run each time because a reused cell may still hold
    // another row's values. A cell of another class is left untouched.
    r.customize = [location, roles, mode, self](TableViewCell& cell) {
        auto* locationCell = dynamic_cast<kivLocationCell*>(&cell);
        if (locationCell == nullptr) return;
        locationCell->setKivDelegate(self);
        locationCell->setLocation(location);
        locationCell->setLocationRoles(roles);
        locationCell->setMode(mode);
    };
    return r;
}

InspectorSection kivAuxPageDelegate::locationSection(kivObject& obj) {
    InspectorSection s;
    const bool editing = isEditing();
    const bool canEdit = isCanEdit();
    auto allocation = obj.allocation();
    auto destination = obj.destinationAllocation();
    // The header is decided apart from the rows: while editing, an object that cannot have an
    // allocation gets the header with no rows under it.
    if (editing || allocation || destination) s.header = platform::localized("Locations");
    if (!obj.isCanHaveAllocation() || (!editing && !allocation && !destination)) return s;

    // Row 0 is the source and row 1 the destination. commitLocation relies on the same numbering,
    // so the two must change together.
    const long rows = obj.kivType() == ObjectTypeLogisticsProcess ? 2 : 1;
    for (long row = 0; row < rows; ++row) {
        InspectorRow r = locationRow(obj, row == 1, canEdit, editing, shared_from_this());
        const bool destinationRow = row == 1;
        r.select = [this, destinationRow] { openLocations(destinationRow); };
        r.commit = [this, row](CellEditingStyle style) { commitLocation(style, row); };
        s.rows.push_back(std::move(r));
    }
    return s;
}

std::vector<int32_t> kivAuxPageDelegate::parmSectionRows() {
    // The order of this list is the order of the rows on screen, in both modes.
    if (isEditing()) return {kParmLink, kParmIllustration, kParmTint, kParmAppearance};
    std::vector<int32_t> kinds;
    auto obj = object();
    if (obj) {
        if (aux_page::hasText(obj->linkRef()) || aux_page::hasText(obj->linkTitle())) kinds.push_back(kParmLink);
        if (obj->image()) kinds.push_back(kParmIllustration);
        // Alpha 0 is what "no tint" means throughout this page; the colour components may still
        // hold values then.
        if (obj->colorAlpha() != 0) kinds.push_back(kParmTint);
    }
    kinds.push_back(kParmAppearance);
    return kinds;
}

int32_t kivAuxPageDelegate::parmSectionTypeForRow(long row) {
    const auto kinds = parmSectionRows();
    // A row outside the list is answered with the appearance kind instead of an error. Outside
    // editing, an object with only a tint gives the list {4, 5}: row 0 is the tint, and rows 1, 2
    // and -1 all give 5.
    return row >= 0 && row < static_cast<long>(kinds.size()) ? kinds[static_cast<std::size_t>(row)] : kParmAppearance;
}

InspectorRow kivAuxPageDelegate::parmValueRow(kivObject& obj, int32_t kind, bool canEdit) {
    InspectorRow row;
    bool exists = false;
    if (kind == kParmLink) {
        const bool hasRef = aux_page::hasText(obj.linkRef());
        const bool hasTitle = aux_page::hasText(obj.linkTitle());
        exists = hasRef || hasTitle;
        if (exists) {
            row.reuseIdentifier = "KivCardParmLinkCell";
            row.style = CellStyle::Subtitle;
            row.selectionStyle = CellSelectionStyle::None;
            row.textColor = aux_page::darkText();
            // The title takes the main line and moves the reference to the detail line. With title
            // "Manual" and reference "a/b" the row reads "Manual" over "a/b"; with the reference
            // alone it reads "a/b" with an empty detail.
            row.text = hasTitle ? *obj.linkTitle() : obj.linkRef().value_or("");
            row.detail = hasTitle ? obj.linkRef().value_or("") : std::string();
            row.accessory = row.editingAccessory = AccessoryType::DisclosureIndicator;
            row.height = kRowHeight;
        } else {
            row = aux_page::addRow("Add extern link");
        }
    } else if (kind == kParmIllustration) {
        auto image = obj.image();
        exists = image != nullptr;
        if (exists) {
            row.reuseIdentifier = "KivCardParmImageCell";
            row.style = CellStyle::Default;
            row.selectionStyle = CellSelectionStyle::None;
            row.height = kRowHeight;
            row.accessory = canEdit ? AccessoryType::DisclosureIndicator : AccessoryType::None;
            row.editingAccessory = AccessoryType::DisclosureIndicator;
            row.customize = [image](TableViewCell& cell) {
                auto& content = cell.contentView();
                // The view is found again by its tag, so a reused cell gets a new picture in the
                // old view and does not gather one image view on top of another.
                auto* view = dynamic_cast<platform::ui::ImageView*>(content.viewWithTag(kImageTag));
                if (view == nullptr) {
                    const auto b = content.bounds();
                    const double w = b.width > 0 ? b.width : aux_page::kFallbackWidth;
                    const double h = b.height > 0 ? b.height : kRowHeight;
                    // The insets are 10 at the sides and 5 above and below: with the fallback size
                    // of 320 by 44 the picture gets 300 by 34. The resizing mask lets it follow
                    // the cell if the real size turns out different.
                    auto made = std::make_shared<platform::ui::ImageView>(platform::Rect{10, 5, w - 20, h - 10});
                    made->setTag(kImageTag);
                    made->setBackgroundColor(platform::gfx::Color::clear());
                    made->setFit(platform::gfx::ImageFit::AspectFit);
                    made->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
                    view = made.get();
                    content.addSubview(made);
                }
                view->setImage(*image);
            };
        } else {
            row = aux_page::addRow("Add illustration");
        }
    } else if (kind == kParmTint) {
        exists = obj.colorAlpha() != 0;
        if (exists) {
            row.reuseIdentifier = "KivCardParmTintCell";
            row.style = CellStyle::Default;
            row.selectionStyle = CellSelectionStyle::None;
            row.height = kRowHeight;
            row.accessory = canEdit ? AccessoryType::DisclosureIndicator : AccessoryType::None;
            row.editingAccessory = AccessoryType::DisclosureIndicator;
            const double r = obj.colorRed(), g = obj.colorGreen(), b = obj.colorBlue(), a = obj.colorAlpha();
            // Alpha is shown as a whole percentage, so the first tint's 0.2 reads "(20%)" after
            // the colour's name.
            const std::string text =
                platform::format("%s (%.0f%%)", kivColorSelectionController::colorName(r, g, b).c_str(), a * 100);
            row.detail = text;  // for readers of the table (the default cell shows no detail)
            row.customize = [r, g, b, a, text](TableViewCell& cell) {
                auto& content = cell.contentView();
                auto* swatch = dynamic_cast<kivColorSampleLayer*>(content.viewWithTag(kSwatchTag));
                if (swatch == nullptr) {
                    auto made = std::make_shared<kivColorSampleLayer>(platform::Rect{10, 6, 64, 32});
                    made->setTag(kSwatchTag);
                    swatch = made.get();
                    content.addSubview(made);
                }
                swatch->setColorRed(r);
                swatch->setColorGreen(g);
                swatch->setColorBlue(b);
                swatch->setColorAlpha(a);
                swatch->setNeedsDisplay();
                auto* label = dynamic_cast<platform::ui::Label*>(content.viewWithTag(kTintLabelTag));
                if (label == nullptr) {
                    const double w = cell.bounds().width > 0 ? cell.bounds().width : aux_page::kFallbackWidth;
                    const double h = cell.bounds().height > 0 ? cell.bounds().height : kRowHeight;
                    // The label starts 12 points right of the swatch, which ends at 10 + 64 = 74,
                    // and stops 10 short of the cell's edge: at width 320 it spans 86 to 310.
                    auto made = std::make_shared<platform::ui::Label>(platform::Rect{86, 6, w - 96, h - 12});
                    made->setTag(kTintLabelTag);
                    made->setFont(platform::gfx::Font::systemFont(19));
                    made->setTextColor(aux_page::darkText());
                    made->setBackgroundColor(platform::gfx::Color::clear());
                    made->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
                    label = made.get();
                    content.addSubview(made);
                }
                label->setText(text);
            };
        } else {
            row = aux_page::addRow("Add tint color");
        }
    }
    // Set after the branches on purpose: assigning the result of addRow replaces the whole row, so
    // values set earlier would be lost.
    row.canEdit = canEdit;
    row.editingStyle = exists ? CellEditingStyle::Delete : CellEditingStyle::Insert;
    return row;
}

InspectorSection kivAuxPageDelegate::parmSection(kivObject& obj) {
    InspectorSection s;
    const bool canEdit = isCanEdit();
    for (int32_t kind : parmSectionRows()) {
        if (kind == kParmAppearance) {
            InspectorRow row = aux_page::addRow("Appearance");
            row.image = "appearanceCube.png";
            row.accessory = row.editingAccessory = canEdit ? AccessoryType::DisclosureIndicator : AccessoryType::None;
            // The row gets no commit callback, since the appearance is not a value that can be
            // added or deleted here.
            row.select = [this] {
                if (isCanEdit()) openAppearance();
            };
            s.rows.push_back(std::move(row));
            continue;
        }
        // A locked card offers no delete and no insert.
        InspectorRow row = parmValueRow(obj, kind, canEdit);
        row.select = [this, kind] {
            // Asked again at the time of the tap, because the row may have been built while the
            // card was in another state.
            if (!isCanEdit()) return;
            if (kind == kParmLink) openParameterLink();
            else if (kind == kParmIllustration) openParameterImage();
            else openTintColor();
        };
        row.commit = [this, kind](CellEditingStyle style) { commitParm(style, kind); };
        s.rows.push_back(std::move(row));
    }
    return s;
}

void kivAuxPageDelegate::reloadSections() {
    // Only these two sections depend on isEditing(). The flag section is built the same way in
    // both modes and can stay as it is.
    if (auto* table = tableView()) table->reloadSections({kLocationSection, kParmSection}, platform::ui::RowAnimation::None);
}

void kivAuxPageDelegate::startEdit() { reloadSections(); }
void kivAuxPageDelegate::saveEdited() { reloadSections(); }
void kivAuxPageDelegate::cancelEdited() { reloadSections(); }

void kivAuxPageDelegate::push(const std::shared_ptr<platform::ui::ViewController>& controller) {
    if (!controller) return;
    if (auto* nav = navigationController()) nav->pushViewController(controller, true);
}

void kivAuxPageDelegate::commitLocation(CellEditingStyle style, long row) {
    auto obj = object();
    if (!obj) return;
    if (style == CellEditingStyle::Insert) {
        // An insert stores nothing yet; it opens the list, and selectedLocation stores the choice
        // later.
        openLocations(row == 1);
        return;
    }
    if (style != CellEditingStyle::Delete || !isCanEdit()) return;
    if (row == 0) {
        if (!ownAllocation(*obj)) return;  // an inherited allocation is not this page's to delete
        obj->setAllocation(nullptr);
    } else {
        if (!obj->destinationAllocation()) return;
        obj->setDestinationAllocation(nullptr);
    }
    // Reached only when something was really removed: the early returns above keep an unchanged
    // object from being marked and the host from being told.
    obj->setIsNeedSave(true);
    // An inherited allocation may show again in the row's place.
    if (auto* table = tableView()) table->reloadSections({kLocationSection}, platform::ui::RowAnimation::None);
    if (auto host = kivDelegate()) host->objectChanged();
}

void kivAuxPageDelegate::commitParm(CellEditingStyle style, int32_t kind) {
    auto obj = object();
    if (!obj) return;
    if (style == CellEditingStyle::Insert) {
        if (kind == kParmLink) openParameterLink();
        if (kind == kParmIllustration) openParameterImage();
        if (kind == kParmTint) openTintColor();
        return;
    }
    if (style != CellEditingStyle::Delete || !isCanEdit()) return;
    if (kind == kParmTint) {
        if (obj->colorAlpha() == 0) return;
        // Only the alpha is cleared. The colour components stay, so adding a tint again through
        // giveFirstTint brings the old colour back unless it was black.
        obj->setColorAlpha(0);
    } else if (kind == kParmIllustration) {
        if (!obj->image()) return;
        obj->setImage(nullptr);
    } else if (kind == kParmLink) {
        // One row stands for both values, so they are cleared together. This tests for presence,
        // not for text: a stored empty string is also cleared.
        if (!obj->linkRef() && !obj->linkTitle()) return;
        obj->setLinkRef(std::nullopt);
        obj->setLinkTitle(std::nullopt);
    } else {
        return;
    }
    obj->setIsNeedSave(true);
    // Outside editing the row leaves the list: the whole section is asked again.
    if (auto* table = tableView()) table->reloadSections({kParmSection}, platform::ui::RowAnimation::None);
    if (auto host = kivDelegate()) host->objectChanged();
}

void kivAuxPageDelegate::lockChanged(bool on) {
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    // Must come before the setter, which would make the two values equal and hide the change.
    if (on != obj->isHiddenOrLocked()) obj->setIsNeedSave(true);
    obj->setIsHiddenOrLocked(on);
}

void kivAuxPageDelegate::openLocations(bool destination) {
    if (!object()) return;
    // Set before the push, so a controller that asks isDestinationLocationEdit() or the roles
    // methods while it opens already gets the right side.
    isDestinationLocationEdit_ = destination;
    push(kivLocationsListController::initWithMode(
        destination ? kivLocationsListController::kModeDestination : kivLocationsListController::kModeSource,
        shared_from_this()));
}

void kivAuxPageDelegate::selectLocationRolesDestination(bool destination) {
    if (!object()) return;
    isDestinationLocationEdit_ = destination;
    push(kivLocationRolesController::initWithDelegate(shared_from_this()));
}

void kivAuxPageDelegate::placeLocation(const std::shared_ptr<kivObject>& obj, const std::shared_ptr<kivLocation>& location,
                                       bool destination) {
    if (!obj || !location) return;
    std::shared_ptr<kivAllocation> used;
    if (destination) {
        used = obj->destinationAllocation();
        if (!used) {
            used = kivAllocation::create();
            used->setObject(obj);
            obj->setDestinationAllocation(used);
        }
    } else {
        // An inherited allocation is passed over here, so the group or parent keeps its own
        // location and roles while this object gets a new allocation.
        used = ownAllocation(*obj);
        if (!used) {
            used = kivAllocation::create();
            used->setObject(obj);
        }
    }
    used->setObject(obj);
    used->setLocation(location);
    // The roles start as those of the location itself, replacing any that were set for the
    // previous location; applyLocationRoles can change them afterwards.
    used->setLocationRoles(location->locationRoles());
    // A new source allocation is attached only now, after its object, location and roles are
    // filled in. An own allocation that is already attached is not set again.
    if (!destination && obj->allocation() != used) obj->setAllocation(used);
    used->setIsNeedSave(true);
    obj->setIsNeedSave(true);
}

void kivAuxPageDelegate::applyLocationRoles(kivObject& obj, uint64_t mask, bool destination) {
    if (destination) {
        // Roles are written only to an allocation that exists: none is created here, and an
        // inherited source allocation keeps its roles.
        if (auto d = obj.destinationAllocation()) {
            d->setLocationRoles(mask);
            d->setIsNeedSave(true);
        }
    } else if (auto own = ownAllocation(obj)) {
        own->setLocationRoles(mask);
        own->setIsNeedSave(true);
    }
    obj.setIsNeedSave(true);
}

bool kivAuxPageDelegate::giveFirstTint(kivObject& obj) {
    // Returns false for any tint, however faint, so openTintColor can call this each time. With
    // alpha 0, a colour of (1, 0, 0) stays red and gets alpha 0.2, while (0, 0, 0) takes three
    // draws in the order red, green, blue, which a pinned source has to follow.
    if (obj.colorAlpha() != 0) return false;
    obj.setColorAlpha(kFirstTintAlpha);
    if (obj.colorRed() == 0 && obj.colorGreen() == 0 && obj.colorBlue() == 0) {
        obj.setColorRed(aux_page::randomComponent());
        obj.setColorGreen(aux_page::randomComponent());
        obj.setColorBlue(aux_page::randomComponent());
    }
    obj.setIsNeedSave(true);
    return true;
}

void kivAuxPageDelegate::selectedLocation(const std::shared_ptr<kivLocation>& location, bool destination) {
    auto obj = object();
    // A locked card stores no place; the list still closes.
    if (obj && isCanEdit() && location) placeLocation(obj, location, destination);
    // The object is updated before the list is popped, and the host is told after that. The side
    // is taken from the argument, not from the member, which is put back to the source side at the
    // end.
    if (auto* nav = navigationController()) nav->popViewController(true);
    if (obj && isCanEdit())
        if (auto host = kivDelegate()) host->objectChanged();
    isDestinationLocationEdit_ = false;
}

uint64_t kivAuxPageDelegate::locationRoles() {
    auto obj = object();
    if (!obj) return 0;
    // Reads whichever allocation is in effect, so an inherited source shows its roles here
    // although applyLocationRoles will not write to it.
    auto allocation = isDestinationLocationEdit_ ? obj->destinationAllocation() : obj->allocation();
    return allocation ? allocation->locationRoles() : 0;
}

uint64_t kivAuxPageDelegate::locationRolesMask() {
    auto obj = object();
    if (!obj) return 0;
    auto allocation = isDestinationLocationEdit_ ? obj->destinationAllocation() : obj->allocation();
    auto location = allocation ? allocation->location() : nullptr;
    // These are the roles of the location itself, where locationRoles() gives those stored in the
    // allocation. Without an object, allocation or location the answer is 0.
    return location ? location->locationRoles() : 0;
}

void kivAuxPageDelegate::locationRolesChanged(uint64_t mask) {
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    applyLocationRoles(*obj, mask, isDestinationLocationEdit_);
    if (auto host = kivDelegate()) host->objectChanged();
}

void kivAuxPageDelegate::openTintColor() {
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    // The tint is given before the colour controller is created, so that page opens on an object
    // that already has one. The host is told only when this really changed the object.
    if (giveFirstTint(*obj))
        if (auto host = kivDelegate()) host->objectChanged();
    push(std::make_shared<kivCardColorController>(kivDelegate()));
}

void kivAuxPageDelegate::openParameterLink() { push(std::make_shared<kivCardParmLinkController>(kivDelegate())); }
void kivAuxPageDelegate::openParameterImage() { push(std::make_shared<kivCardImageController>(kivDelegate())); }
void kivAuxPageDelegate::openURLLink() {
    if (object()) push(std::make_shared<kivCardkivURLLinkController>(kivDelegate()));
}
void kivAuxPageDelegate::openAppearance() { push(std::make_shared<kivCardAppearanceController>(kivDelegate())); }
