/*
 * Shows two texts of the host's object in table rows and opens the link on request. A row's text
 * view is filled from the object when it is first built; after that, text flows the other way,
 * through textViewDidChange or writeTexts. The host is told later, by a timer whose existence is
 * itself the sign that a change is still unreported. The object is looked up through the weak host
 * on each use, so a vanished host or object turns an edit into a no-op.
 */
#include "inspector/kivCardParmLinkController.h"

#include "core/kivObject.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/NavigationController.h"

using platform::ui::CellSelectionStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

kivCardParmLinkController::kivCardParmLinkController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)) {
    setTitle(platform::localized("Extern Link"));
    setPreferredContentSize({400, 460});
}

kivCardParmLinkController::~kivCardParmLinkController() {
    // A report still pending is dropped here, not sent. The typed text is already in the object by
    // then, because textViewDidChange writes it before arming the timer.
    if (updateDelay_) updateDelay_->invalidate();
}

std::optional<std::string> kivCardParmLinkController::titleForHeader(TableView&, long section) {
    if (section == SectionTitle) return platform::localized("Link display title");
    if (section == SectionRef) return platform::localized("Link reference (URL)");
    return std::nullopt;
}

std::shared_ptr<TableViewCell> kivCardParmLinkController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section == SectionTitle || indexPath.section == SectionRef) return textCell(tableView, indexPath.section);
    auto cell = tableView.dequeueReusableCell(LinkTestCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, LinkTestCellIdentifier);
    cell->setSelectionStyle(CellSelectionStyle::Gray);
    cell->textLabel().setText(platform::localized("Test Link"));
    cell->textLabel().setTextAlignment(platform::gfx::TextAlignment::Center);
    cell->textLabel().setFont(platform::gfx::Font::boldSystemFont(18));
    return cell;
}

std::shared_ptr<TableViewCell> kivCardParmLinkController::textCell(TableView& tableView, long section) {
    const bool isRef = section == SectionRef;
    const char* identifier = isRef ? LinkRefCellIdentifier : LinkTitleCellIdentifier;
    auto cell = tableView.dequeueReusableCell(identifier);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Value1, identifier);
    cell->setSelectionStyle(CellSelectionStyle::None);
    auto& view = isRef ? refView_ : titleView_;
    // The object is read on this first fill alone. A later refill must not set the text again, or
    // it would disturb the view being typed in.
    if (!view) {
        view = std::make_shared<platform::ui::TextView>();
        view->setFont(platform::gfx::Font::systemFont(17));
        view->setBackgroundColor(platform::gfx::Color::clear());
        view->setTag(kTextTag);
        // shared_from_this needs a page already owned by a shared_ptr, so this cannot move into
        // the constructor.
        auto self = std::dynamic_pointer_cast<kivCardParmLinkController>(shared_from_this());
        view->setTextDelegate(std::weak_ptr<platform::ui::TextViewDelegate>(self));
        auto h = kivDelegate();
        auto obj = h ? h->object() : nullptr;
        const OptString text = obj ? (isRef ? obj->linkRef() : obj->linkTitle()) : std::nullopt;
        view->setText(text.value_or(""));
        if (isRef) {
            view->setKeyboardType(platform::ui::KeyboardType::URL);
            view->setAutocapitalizationType(platform::ui::AutocapitalizationType::None);
        }
    }
    // Each pass detaches one tagged view, so the loop ends when none is left. It may detach this
    // row's own view too; the member still owns it, and it is added back below.
    auto& content = cell->contentView();
    while (auto* old = content.viewWithTag(kTextTag)) old->removeFromSuperview();
    view->setFrame({5, 4, content.bounds().width - 10, 60});
    view->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    content.addSubview(view);
    return cell;
}

void kivCardParmLinkController::textViewDidChange(platform::ui::TextView& textView) {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj) return;
    // The sender is told apart by address. A change from any other view returns before the object
    // is marked for saving.
    if (&textView == titleView_.get()) obj->setLinkTitle(textView.text());
    else if (&textView == refView_.get()) obj->setLinkRef(textView.text());
    else return;
    obj->setIsNeedSave(true);
    updateEditedObject();
}

void kivCardParmLinkController::updateEditedObject() {
    // Moving the existing timer merges a run of keystrokes: changes at 0, 0.5 and 1.0 s give one
    // report at about 1.7 s.
    if (updateDelay_) {
        updateDelay_->setFireDate(platform::Clock::now() + kUpdateDelay);
        return;
    }
    // The weak pointer keeps a waiting timer from prolonging the page's life or calling into a
    // destroyed one.
    std::weak_ptr<kivCardParmLinkController> weak = std::dynamic_pointer_cast<kivCardParmLinkController>(shared_from_this());
    updateDelay_ = platform::Timer::scheduled(kUpdateDelay, false, [weak](platform::Timer&) {
        if (auto page = weak.lock()) page->updateDelayFire();
    });
}

void kivCardParmLinkController::updateDelayFire() {
    if (updateDelay_) updateDelay_->invalidate();
    // Cleared before the host is called, so an edit made during objectChanged arms a new timer
    // instead of moving this spent one.
    updateDelay_.reset();
    if (auto h = kivDelegate()) h->objectChanged();
}

void kivCardParmLinkController::viewWillDisappear(bool animated) {
    if (updateDelay_) updateDelayFire();
    TableViewController::viewWillDisappear(animated);
}

void kivCardParmLinkController::writeTexts() {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj) return;
    // A view not built yet is skipped, so a row that was not shown keeps its stored value.
    if (titleView_) obj->setLinkTitle(titleView_->text());
    if (refView_) obj->setLinkRef(refView_->text());
    obj->setIsNeedSave(true);
}

void kivCardParmLinkController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section != SectionTest) return;
    writeTexts();
    tableView.deselectRow(indexPath, true);
    auto h = kivDelegate();
    if (!h) return;
    h->objectChanged();
    // The object is fetched again after objectChanged, so the link opened belongs to whatever
    // object the host holds by then.
    if (auto obj = h->object()) obj->activateLink();
}

void kivCardParmLinkController::saveEdited() {
    writeTexts();
    if (auto h = kivDelegate()) h->objectChanged();
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void kivCardParmLinkController::cancelEdited() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}
