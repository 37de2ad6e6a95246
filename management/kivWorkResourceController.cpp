#include "management/kivWorkResourceController.h"

#include <cmath>

#include "canvas/screens/kivRootViewController.h"
#include "core/AppDelegate_Shared.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "management/kivAnnualExceptionController.h"
#include "management/kivCalendarController.h"
#include "management/kivCalendarsListController.h"
#include "management/kivDayExceptionController.h"
#include "management/kivPeriodExceptionController.h"
#include "navigation/kivListController.h"
#include "navigation/kivListItem.h"
#include "objects/kivColorDelegate.h"
#include "objects/screens/kivColorSampleLayer.h"
#include "objects/screens/kivColorSelectionController.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Calendar.h"
#include "platform/foundation/time/Clock.h"
#include "platform/graphics/Font.h"
#include "platform/services/contacts/ContactPicker.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Label.h"
#include "scheduling/calendars/kivCalendar.h"
#include "scheduling/calendars/kivCalendarException.h"

using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Font;
using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::Label;
using platform::ui::TableView;
using platform::ui::TableViewCell;
using platform::ui::TextField;

namespace work_resource_card {
constexpr const char* kNameId = "WorkResourceNameCell";
constexpr const char* kPlainId = "WorkResourcePlainCell";
constexpr const char* kValueId = "WorkResourceValueCell";
constexpr const char* kTextId = "WorkResourceTextCell";
constexpr const char* kColorId = "WorkResourceColorCell";
constexpr int kSampleTag = 60, kColorNameTag = 61;
constexpr const char* kActions[] = {"Add annual day exception", "Add non working period", "Add day exception"};
constexpr int32_t kActionTypes[] = {3, 2, 1};

std::optional<std::string> nonEmpty(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

template <class V>
V* part(TableViewCell& cell, int tag) {
    return dynamic_cast<V*>(cell.contentView().viewWithTag(tag));
}

std::shared_ptr<Label> addLabel(TableViewCell& cell, const Rect& frame, const Font& font, int tag) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(font);
    label->setBackgroundColor(Color::clear());
    label->setAutoresizingMask(platform::ui::FlexibleWidth);
    label->setTag(tag);
    cell.contentView().addSubview(label);
    return label;
}

std::shared_ptr<TextField> addField(TableViewCell& cell, const Rect& frame, const Font& font, const char* placeholder,
                                    int tag, const std::shared_ptr<platform::ui::TextFieldDelegate>& delegate) {
    auto field = std::make_shared<TextField>(frame);
    field->setFont(font);
    field->setPlaceholder(platform::localized(placeholder));
    field->setClearButtonMode(platform::ui::TextFieldViewMode::Always);
    field->setAutoresizingMask(platform::ui::FlexibleWidth);
    field->setBackgroundColor(Color::clear());
    field->setDelegate(delegate);
    field->setTag(tag);
    cell.contentView().addSubview(field);
    return field;
}

std::shared_ptr<TableViewCell> reuse(TableView& table, const char* id, CellStyle style) {
    auto cell = table.dequeueReusableCell(id);
    if (!cell) cell = std::make_shared<TableViewCell>(style, id);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    cell->setAccessoryType(AccessoryType::None);
    cell->setEditingAccessoryType(AccessoryType::None);
    cell->imageView().setImage(std::nullopt);
    return cell;
}

// The colour picker writes into the resource through this, and the resource reacts.
class ResourceColor : public kivColorDelegate {
public:
    explicit ResourceColor(std::shared_ptr<kivWorkResource> r) : r_(std::move(r)) {}
    void setColorRed(double v) override { r_->setColorRed(v); }
    void setColorGreen(double v) override { r_->setColorGreen(v); }
    void setColorBlue(double v) override { r_->setColorBlue(v); }
    void setColorAlpha(double v) override { r_->setColorAlpha(v); }
    double colorRed() const override { return r_->colorRed(); }
    double colorGreen() const override { return r_->colorGreen(); }
    double colorBlue() const override { return r_->colorBlue(); }
    double colorAlpha() const override { return r_->colorAlpha(); }
    double maxColorAlpha() override { return r_->maxColorAlpha(); }
    void colorChanged() override { r_->colorChanged(); }

private:
    std::shared_ptr<kivWorkResource> r_;
};
}  // namespace work_resource_card

namespace wrc = work_resource_card;

std::shared_ptr<kivWorkResourceController> kivWorkResourceController::initWithWorkResource(
    const std::shared_ptr<kivWorkResource>& resource, bool canEdit) {
    if (!resource) return nullptr;
    return std::make_shared<kivWorkResourceController>(resource, canEdit);
}

kivWorkResourceController::kivWorkResourceController(std::shared_ptr<kivWorkResource> resource, bool canEdit)
    : TableViewController(platform::ui::TableViewStyle::Grouped), resource_(std::move(resource)), isCanEdit_(canEdit) {
    setTitle(kivWorkResource::workResourceTypeName(resource_->resourceType()));
    setPreferredContentSize({400, 460});
    if (resource_->kivID() != 0)
        if (auto paths = kivWorkResource::objectPathListForResource(resource_->kivID()))
            assignmentsCount_ = static_cast<int64_t>(paths->size());
}

void kivWorkResourceController::markDirty() { resource_->setIsNeedSave(true); }

void kivWorkResourceController::hideKeyboard() {
    if (isViewLoaded()) tableView().endEditing(true);
}

long kivWorkResourceController::mailRow() const { return resource_->eMail() || isEditing() ? 0 : -1; }
long kivWorkResourceController::keyRow() const { return resource_->eMail() || isEditing() ? 1 : 0; }

long kivWorkResourceController::exceptionCount() const {
    return resource_->exceptions() ? static_cast<long>(resource_->exceptions()->size()) : 0;
}

// ---- actions ----

void kivWorkResourceController::openContacts() {
    if (!isCanEdit_ || !isEditing()) return;
    auto picker = platform::services::ContactPicker::make();
    if (!picker) return;
    std::weak_ptr<kivWorkResourceController> weak = std::static_pointer_cast<kivWorkResourceController>(shared_from_this());
    picker->present([weak](const std::optional<platform::services::Contact>& contact) {
        auto self = weak.lock();
        if (!self || !contact) return;
        importContact(*self->resource_, *contact);
        if (self->isViewLoaded()) self->tableView().reloadData();
    });
    contactPicker_ = picker;
}

void kivWorkResourceController::openCalendars() {
    if (!isCanEdit_) return;
    auto list = kivCalendarsListController::initWithMode(5, std::static_pointer_cast<kivWorkResourceController>(shared_from_this()));
    if (!list) return;
    list->setChecked(resource_->calendar());
    if (auto* nav = navigationController()) nav->pushViewController(list, true);
}

void kivWorkResourceController::selectedCalendar(const std::shared_ptr<kivCalendar>& calendar) {
    if (!isCanEdit_) return;
    resource_->setCalendar(calendar);
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void kivWorkResourceController::openAssignments() {
    if (assignmentsCount_ <= 0) return;
    auto list = std::make_shared<kivListController>(
        std::weak_ptr<kivListDelegate>(std::static_pointer_cast<kivWorkResourceController>(shared_from_this())), 6);
    if (auto* nav = navigationController()) nav->pushViewController(list, true);
}

uint64_t kivWorkResourceController::listKivID() { return resource_->kivID(); }

void kivWorkResourceController::selectedItem(const kivListItem& item) {
    if (isCanEdit_) {
        auto diagram = kivDiagramm::loadByID(item.diagrammID);
        auto object = diagram ? kivObject::objectByID(item.kivID) : nullptr;
        auto app = AppDelegate_Shared::shared();
        if (object && app && app->diagCont()) {
            auto root = app->diagCont();
            root->showDiagrammFor(object);
            root->dismissViewController(true);
            return;
        }
    }
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void kivWorkResourceController::present(const std::shared_ptr<platform::ui::ViewController>& shown, platform::Size size,
                                        const Rect& rect, bool push) {
    if (!shown) return;
    if (platform::ui::Device::isTablet()) {
        if (presentPopover_) presentPopover_->dismiss(true);
        presentPopover_ = platform::ui::PopoverController::create(shown);
        if (size.width > 0) presentPopover_->setPopoverContentSize(size);
        std::weak_ptr<kivWorkResourceController> weak =
            std::static_pointer_cast<kivWorkResourceController>(shared_from_this());
        presentPopover_->didDismiss = [weak](platform::ui::PopoverController&) {
            if (auto self = weak.lock()) self->presentPopover_.reset();
        };
        if (isViewLoaded()) presentPopover_->presentFromRect(rect, view().get(), platform::ui::ArrowAny, true);
    } else if (push) {
        if (auto* nav = navigationController()) nav->pushViewController(shown, true);
    } else {
        presentViewController(shown, true);
    }
}

void kivWorkResourceController::openException(const std::shared_ptr<kivCalendarException>& ex, const Rect& rect) {
    if (!isCanEdit_ || !ex) return;
    auto self = std::static_pointer_cast<kivWorkResourceController>(shared_from_this());
    switch (ex->type()) {
        case kivCalendarException::kAnnual:
            present(kivAnnualExceptionController::initWithException(ex, self), {250, 216}, rect, true);
            break;
        case kivCalendarException::kPeriod:
            present(kivPeriodExceptionController::initWithException(ex, self), {400, 500}, rect, true);
            break;
        case kivCalendarException::kOneDay:
            present(kivDayExceptionController::initWithException(ex, self), {400, 500}, rect, true);
            break;
        default: break;
    }
}

// A day exception covers today's local calendar day: up to the next local midnight.
void kivWorkResourceController::addException(int32_t type) {
    if (!isCanEdit_) return;
    auto ex = std::make_shared<kivCalendarException>();
    ex->setType(type);
    if (type == kivCalendarException::kAnnual) {
        ex->setMonth(1);
        ex->setDay(1);
    } else {
        const double today = kivCalendar::baseCalendar().startOfDay(platform::Clock::now());
        ex->setFrom(today);
        ex->setTo(kivCalendarException::oneDayEnd(today));
    }
    resource_->addException(ex);
    Rect rect{};
    if (isViewLoaded()) {
        tableView().reloadSections({kExceptionsSection}, platform::ui::RowAnimation::Fade);
        rect = tableView().rectForRow(IndexPath{kExceptionsSection, exceptionCount() - 1});
    }
    openException(ex, rect);
}

void kivWorkResourceController::updateExeption(kivCalendarException& ex) {
    markDirty();
    resource_->setIsNeedUpdate(true);
    resource_->setActiveCalendar(nullptr);
    if (!resource_->exceptions() || !isViewLoaded()) return;
    const auto& list = *resource_->exceptions();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &ex)
            tableView().reloadRows({IndexPath{kExceptionsSection, static_cast<long>(i)}}, platform::ui::RowAnimation::Fade);
}

void kivWorkResourceController::openImagePicker() {
    using platform::ui::ImagePickerController;
    if (!isCanEdit_) return;
    if (!ImagePickerController::isSourceTypeAvailable(platform::ui::ImagePickerSourceType::PhotoLibrary)) return;
    auto picker = ImagePickerController::create();
    picker->setSourceType(platform::ui::ImagePickerSourceType::PhotoLibrary);
    picker->setAllowsEditing(true);
    picker->setPickerDelegate(std::weak_ptr<platform::ui::ImagePickerControllerDelegate>(
        std::static_pointer_cast<kivWorkResourceController>(shared_from_this())));
    Rect anchor{};
    if (isViewLoaded())
        if (auto cell = tableView().cellForRow({kNameSection, 0}))
            if (auto* icon = cell->contentView().viewWithTag(kIconTag)) anchor = icon->convertRect(icon->bounds(), view().get());
    present(picker, {}, anchor, false);
}

void kivWorkResourceController::didFinishPickingMedia(platform::ui::ImagePickerController&,
                                                      const platform::ui::ImagePickerInfo& info) {
    const auto& picked = info.editedImage ? info.editedImage : info.originalImage;
    resource_->setIcon(picked ? std::make_shared<platform::Image>(*picked) : nullptr);
    markDirty();
    if (isViewLoaded()) tableView().reloadRows({{kNameSection, 0}}, platform::ui::RowAnimation::None);
    closePicker();
}

void kivWorkResourceController::didCancel(platform::ui::ImagePickerController&) { closePicker(); }

void kivWorkResourceController::closePicker() {
    if (platform::ui::Device::isTablet()) {
        auto popover = std::move(presentPopover_);
        if (popover) popover->dismiss(false);
    } else {
        dismissViewController(true);
    }
}

// ---- text ----

void kivWorkResourceController::textFieldDidEndEditing(TextField& field) {
    field.resignFirstResponder();
    if (!isCanEdit_) return;
    const auto value = wrc::nonEmpty(field.text());
    switch (field.tag()) {
        case kNameTag: resource_->setName(value); break;
        case kShortNameTag: resource_->setShortName(value); break;
        case kMailTag: resource_->setEMail(value); break;
        case kKeyTag: resource_->setKey(value); break;
        default: return;
    }
    markDirty();
}

bool kivWorkResourceController::textFieldShouldReturn(TextField& field) {
    field.resignFirstResponder();
    return false;
}

// ---- lifecycle ----

void kivWorkResourceController::viewDidLoad() {
    TableViewController::viewDidLoad();
    if (isCanEdit_) navigationItem().setRightBarButtonItem(editButtonItem());
    tableView().setAllowsSelectionDuringEditing(true);
}

void kivWorkResourceController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    tableView().reloadData();
}

void kivWorkResourceController::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    if (isCanEdit_ && !resource_->name() && !isEditing()) setEditing(true, true);
}

// Also when a picker, editor or list covers the card: what they changed is kept.
void kivWorkResourceController::viewWillDisappear(bool animated) {
    TableViewController::viewWillDisappear(animated);
    hideKeyboard();
    if (isCanEdit_) resource_->save();
}

void kivWorkResourceController::setEditing(bool editing, bool animated) {
    if (!isCanEdit_) return;
    hideKeyboard();
    TableViewController::setEditing(editing, animated);
    tableView().reloadData();
}

// ---- table ----

long kivWorkResourceController::numberOfRows(TableView&, long section) {
    switch (section) {
        case kNameSection:
            if (resource_->resourceType() == 1) return 1;
            return isEditing() || resource_->addressBookPersonID() != platform::services::kNoContactRecord ? 2 : 1;
        case kMailKeySection: return keyRow() + 1;
        case kExceptionsSection: return exceptionCount() + (isEditing() ? 3 : 0);
        default: return 1;
    }
}

std::optional<std::string> kivWorkResourceController::titleForHeader(TableView&, long section) {
    if (section == kColorSection) return platform::localized("Color");
    if (section == kExceptionsSection && (isEditing() || exceptionCount() > 0))
        return platform::localized("Calendar exceptions");
    return std::nullopt;
}

std::optional<std::string> kivWorkResourceController::titleForFooter(TableView&, long section) {
    if (section == kMailKeySection) return platform::localized("Key footer");
    return std::nullopt;
}

std::optional<double> kivWorkResourceController::heightForRow(TableView&, const IndexPath& indexPath) {
    return indexPath.section == kNameSection && indexPath.row == 0 ? 80.0 : 45.0;
}

// Only exception rows can be deleted, and only on an editable card.
bool kivWorkResourceController::canEditRow(TableView&, const IndexPath& indexPath) {
    return isCanEdit_ && indexPath.section == kExceptionsSection;
}

CellEditingStyle kivWorkResourceController::editingStyleForRow(TableView&, const IndexPath& indexPath) {
    if (!isCanEdit_ || indexPath.section != kExceptionsSection) return CellEditingStyle::None;
    return indexPath.row < exceptionCount() ? CellEditingStyle::Delete : CellEditingStyle::Insert;
}

void kivWorkResourceController::commitEditingStyle(TableView& tableView, CellEditingStyle style,
                                                   const IndexPath& indexPath) {
    if (!isCanEdit_ || indexPath.section != kExceptionsSection) return;
    const long n = exceptionCount();
    if (style == CellEditingStyle::Insert) {
        const long k = indexPath.row - n;
        if (k >= 0 && k < 3) addException(wrc::kActionTypes[k]);
        return;
    }
    if (style != CellEditingStyle::Delete || indexPath.row >= n) return;
    resource_->removeException((*resource_->exceptions())[static_cast<size_t>(indexPath.row)]);
    if (n >= 2)
        tableView.deleteRows({indexPath}, platform::ui::RowAnimation::Fade);
    else
        tableView.reloadSections({kExceptionsSection}, platform::ui::RowAnimation::Fade);
}

void kivWorkResourceController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    switch (indexPath.section) {
        case kNameSection:
            tableView.deselectRow(indexPath, false);
            if (indexPath.row == 1) openContacts();
            break;
        case kAssignmentsSection: openAssignments(); break;
        case kColorSection:
            if (isCanEdit_) {
                auto picker = std::make_shared<kivColorSelectionController>(std::make_shared<wrc::ResourceColor>(resource_));
                kivColorSelectionController::show(picker, *this, tableView.rectForRow(indexPath), view().get());
            }
            break;
        case kCalendarSection: openCalendars(); break;
        case kExceptionsSection: {
            const long n = exceptionCount();
            if (indexPath.row < n)
                openException((*resource_->exceptions())[static_cast<size_t>(indexPath.row)], tableView.rectForRow(indexPath));
            else if (isEditing() && indexPath.row - n < 3)
                addException(wrc::kActionTypes[indexPath.row - n]);
            break;
        }
        default: break;
    }
}

std::shared_ptr<TableViewCell> kivWorkResourceController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    const bool phoneArrow = isCanEdit_ && !platform::ui::Device::isTablet();
    const auto editableArrow = isCanEdit_ ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    switch (indexPath.section) {
        case kNameSection: {
            if (indexPath.row == 0) return nameCell(tableView);
            auto cell = wrc::reuse(tableView, wrc::kPlainId, CellStyle::Default);
            cell->setSelectionStyle(platform::ui::CellSelectionStyle::Blue);
            cell->textLabel().setFont(Font::systemFont(16));
            const bool linked = resource_->addressBookPersonID() != platform::services::kNoContactRecord;
            cell->textLabel().setText(platform::localized(isEditing() && !linked ? "Select from Contacts" : "Open in Contacts"));
            cell->setAccessoryType(AccessoryType::DisclosureIndicator);
            cell->setEditingAccessoryType(AccessoryType::DisclosureIndicator);
            return cell;
        }
        case kAssignmentsSection: {
            auto cell = wrc::reuse(tableView, wrc::kValueId, CellStyle::Value1);
            cell->textLabel().setText(platform::localized("Assignments"));
            const bool any = assignmentsCount_ > 0;
            if (cell->detailTextLabel())
                cell->detailTextLabel()->setText(any ? std::to_string(assignmentsCount_) : platform::localized("None"));
            cell->setAccessoryType(any ? AccessoryType::DisclosureIndicator : AccessoryType::None);
            cell->setEditingAccessoryType(cell->accessoryType());
            return cell;
        }
        case kMailKeySection: return textRowCell(tableView, indexPath.row == mailRow() ? kMailTag : kKeyTag);
        case kColorSection: {
            auto cell = tableView.dequeueReusableCell(wrc::kColorId);
            if (!cell) {
                cell = std::make_shared<TableViewCell>(CellStyle::Default, wrc::kColorId);
                cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
                auto sample = std::make_shared<kivColorSampleLayer>(Rect{10, 6, 64, 32});
                sample->setTag(wrc::kSampleTag);
                cell->contentView().addSubview(sample);
                const auto b = cell->contentView().bounds();
                auto name = wrc::addLabel(*cell, {86, 6, b.width - 96, 45 - 12}, Font::systemFont(19), wrc::kColorNameTag);
                name->setTextColor(Color::white(0.2));
            }
            auto* sample = wrc::part<kivColorSampleLayer>(*cell, wrc::kSampleTag);
            sample->setColorRed(resource_->colorRed());
            sample->setColorGreen(resource_->colorGreen());
            sample->setColorBlue(resource_->colorBlue());
            sample->setColorAlpha(resource_->colorAlpha());
            sample->setNeedsDisplay();
            wrc::part<Label>(*cell, wrc::kColorNameTag)
                ->setText(platform::format("%@ (%.0f%%)",
                                           kivColorSelectionController::colorName(resource_->colorRed(),
                                                                                  resource_->colorGreen(),
                                                                                  resource_->colorBlue()),
                                           resource_->colorAlpha() * 100));
            cell->setAccessoryType(editableArrow);
            cell->setEditingAccessoryType(editableArrow);
            return cell;
        }
        case kCalendarSection: {
            auto cell = wrc::reuse(tableView, wrc::kValueId, CellStyle::Value1);
            cell->textLabel().setText(platform::localized("Calendar"));
            auto calendar = resource_->calendar();
            if (cell->detailTextLabel())
                cell->detailTextLabel()->setText(calendar ? calendar->name().value_or("")
                                                          : platform::localized("Natural calendar"));
            if (calendar) cell->imageView().setImage(calendar->icon());
            cell->setAccessoryType(editableArrow);
            cell->setEditingAccessoryType(editableArrow);
            return cell;
        }
        default: break;
    }
    auto cell = exceptionCell(tableView, indexPath.row);
    cell->setAccessoryType(phoneArrow ? AccessoryType::DisclosureIndicator : AccessoryType::None);
    cell->setEditingAccessoryType(cell->accessoryType());
    return cell;
}

std::shared_ptr<TableViewCell> kivWorkResourceController::exceptionCell(TableView& tableView, long row) {
    const long n = exceptionCount();
    if (row < n) {
        auto cell = wrc::reuse(tableView, wrc::kValueId, CellStyle::Value1);
        const auto [title, detail] = kivCalendarController::exceptionTexts(*(*resource_->exceptions())[static_cast<size_t>(row)]);
        cell->textLabel().setText(title);
        if (cell->detailTextLabel()) cell->detailTextLabel()->setText(detail);
        return cell;
    }
    auto cell = wrc::reuse(tableView, wrc::kPlainId, CellStyle::Default);
    cell->textLabel().setFont(Font::boldSystemFont(15));
    cell->textLabel().setTextColor(Color::black());
    const long k = std::clamp(row - n, 0L, 2L);
    cell->textLabel().setText(platform::localized(wrc::kActions[k]));
    return cell;
}

std::shared_ptr<TableViewCell> kivWorkResourceController::nameCell(TableView& tableView) {
    auto self = std::static_pointer_cast<kivWorkResourceController>(shared_from_this());
    if (isEditing()) {
        if (!nameEditCell_) {
            nameEditCell_ = std::make_shared<TableViewCell>(CellStyle::Default, wrc::kNameId);
            nameEditCell_->setSelectionStyle(platform::ui::CellSelectionStyle::None);
            const double w = nameEditCell_->contentView().bounds().width - 90;
            auto icon = std::make_shared<kivWorkResourceIconView>(resource_, Rect{10, 10, 60, 60});
            icon->setTag(kIconTag);
            nameEditCell_->contentView().addSubview(icon);
            wrc::addField(*nameEditCell_, {80, 15, w, 27}, Font::boldSystemFont(18), "Enter resource name", kNameTag, self);
            wrc::addField(*nameEditCell_, {80, 48, w, 20}, Font::systemFont(15), "Enter resource short name",
                          kShortNameTag, self);
        }
        auto* icon = wrc::part<kivWorkResourceIconView>(*nameEditCell_, kIconTag);
        icon->setWorkResource(resource_);
        icon->setIsEdit(true);
        icon->setReceiver(std::weak_ptr<kivWorkResourceIconReceiver>(self));
        wrc::part<TextField>(*nameEditCell_, kNameTag)->setText(resource_->name().value_or(""));
        wrc::part<TextField>(*nameEditCell_, kShortNameTag)->setText(resource_->shortName().value_or(""));
        return nameEditCell_;
    }
    auto cell = tableView.dequeueReusableCell(wrc::kNameId);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, wrc::kNameId);
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        const double w = cell->contentView().bounds().width - 90;
        auto icon = std::make_shared<kivWorkResourceIconView>(resource_, Rect{10, 10, 60, 60});
        icon->setTag(kIconTag);
        cell->contentView().addSubview(icon);
        wrc::addLabel(*cell, {80, 12, w, 27}, Font::boldSystemFont(18), kNameTag);
        wrc::addLabel(*cell, {80, 47, w, 20}, Font::systemFont(15), kShortNameTag);
    }
    wrc::part<kivWorkResourceIconView>(*cell, kIconTag)->setWorkResource(resource_);
    wrc::part<Label>(*cell, kNameTag)->setText(resource_->name().value_or(""));
    wrc::part<Label>(*cell, kShortNameTag)->setText(resource_->shortName().value_or(""));
    return cell;
}

std::shared_ptr<TableViewCell> kivWorkResourceController::textRowCell(TableView& tableView, int tag) {
    const double C = platform::ui::Device::isTablet() ? 150 : 70;
    const bool mail = tag == kMailTag;
    auto addTitle = [&](TableViewCell& cell) {
        auto title = wrc::addLabel(cell, {10, 10, C - 20, 25}, Font::boldSystemFont(16), kTitleTag);
        title->setAutoresizingMask(0);
        title->setTextAlignment(platform::gfx::TextAlignment::Right);
    };
    const OptString& value = mail ? resource_->eMail() : resource_->key();
    if (isEditing()) {
        auto& kept = mail ? mailEditCell_ : keyEditCell_;
        if (!kept) {
            kept = std::make_shared<TableViewCell>(CellStyle::Default, wrc::kTextId);
            kept->setSelectionStyle(platform::ui::CellSelectionStyle::None);
            addTitle(*kept);
            auto field = wrc::addField(*kept, {C + 10, 11, kept->contentView().bounds().width - C - 20, 25},
                                       Font::systemFont(16), mail ? "Enter e-mail" : "Enter unique key", tag,
                                       std::static_pointer_cast<kivWorkResourceController>(shared_from_this()));
            field->setAutocapitalizationType(platform::ui::AutocapitalizationType::None);
        }
        wrc::part<Label>(*kept, kTitleTag)->setText(platform::localized(mail ? "e-Mail" : "Key"));
        wrc::part<TextField>(*kept, tag)->setText(value.value_or(""));
        return kept;
    }
    const std::string id = std::string(wrc::kTextId) + std::to_string(tag);
    auto cell = tableView.dequeueReusableCell(id);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, id);
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        addTitle(*cell);
        wrc::addLabel(*cell, {C + 10, 10, cell->contentView().bounds().width - C - 20, 25}, Font::systemFont(16), tag);
    }
    wrc::part<Label>(*cell, kTitleTag)->setText(platform::localized(mail ? "e-Mail" : "Key"));
    wrc::part<Label>(*cell, tag)->setText(value.value_or(""));
    return cell;
}
