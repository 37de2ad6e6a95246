/*
 * Fills an object's card with one table whose rows come from the page of the chosen tab, and
 * steers editing, stage cards and change reports around it. Construction sets up the title and the
 * bar buttons; viewDidLoad builds the table and the tab bar, then setPage creates the page and
 * makes it the table's source. A page reports a change through updateEditedObject, which restarts
 * a timer, and updateDelayFire passes the change on to the host. The host is held weakly, so the
 * methods that use it also cope with its absence.
 */
#include "inspector/kivInspectorController.h"

#include "core/Vocabulary.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivCalendarWatch.h"
#include "execution/kivTiming.h"
#include "inspector/InspectorArtwork.h"
#include "inspector/kivAuxPageDelegate.h"
#include "inspector/kivCardChecklistController.h"
#include "inspector/kivCardDecisionStepController.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivCardParmTimeController.h"
#include "inspector/kivCardTimingController.h"
#include "inspector/kivGeneralPageDelegate.h"
#include "inspector/kivInspectorPageDelegate.h"
#include "inspector/kivLinksPageDelegate.h"
#include "inspector/kivProjectPageDelegate.h"
#include "inspector/kivTimingPageDelegate.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Clock.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Look.h"

using platform::ui::BarButtonItem;
using platform::ui::SystemItem;

namespace inspector_controller {

// The remembered tab as this process read it; -1: not read yet.
int32_t rememberedTag = -1;

struct Tab {
    int32_t tag;
    const char* title;
    const char* image;
};
// viewDidLoad indexes this table with the tag itself, so an entry's position must equal its tag's
// value. Reordering the entries would give tabs a wrong title and image, and a tag without an
// entry would read past the end.
constexpr Tab kTabs[] = {
    {InspectorPageGeneral, "General", "iiGeneral.png"},
    {InspectorPageSchedule, "Schedule", "iiTiming.png"},
    {InspectorPageProject, "Project", "iiProject.png"},
    {InspectorPageLinks, "Links", "iiLinks.png"},
    {InspectorPageAuxiliary, "Auxiliary", "iiAux.png"},
};

bool isLandscape() {
    const auto o = platform::ui::Device::orientation();
    return o == platform::ui::Orientation::LandscapeLeft || o == platform::ui::Orientation::LandscapeRight;
}

}  // namespace inspector_controller

// ---- the remembered tab ----

int32_t kivInspectorController::getDefaultPageTag() {
    using inspector_controller::rememberedTag;
    // The reset hook is registered along with the first read and puts -1 back, so the next call
    // after a reset goes to the user defaults again.
    if (rememberedTag == -1) {
        platform::registerReset("kivInspectorController.pageTag", [] { resetDefaultPageTag(); });
        rememberedTag = static_cast<int32_t>(platform::UserDefaults::standard().integerForKey(InspectorPageDefaultsKey));
    }
    return rememberedTag;
}

void kivInspectorController::setDefaultPageTag(int32_t tag) {
    // Comparing through getDefaultPageTag fills the cache first, and a second tap on the
    // remembered tab then writes nothing.
    if (tag == getDefaultPageTag()) return;
    inspector_controller::rememberedTag = tag;
    platform::UserDefaults::standard().setInteger(tag, InspectorPageDefaultsKey);
}

void kivInspectorController::resetDefaultPageTag() { inspector_controller::rememberedTag = -1; }

// ---- tabs by type ----

std::vector<int32_t> kivInspectorController::tabsForType(int32_t type) {
    // The order here is the order of the tabs on screen. A type without a case of its own gets the
    // full set; firstPageForType repeats this choice and must change together with it.
    switch (type) {
        case ObjectTypeComment: return {InspectorPageGeneral, InspectorPageLinks, InspectorPageAuxiliary};
        case ObjectTypeGroup: return {InspectorPageGeneral, InspectorPageProject, InspectorPageAuxiliary};
        case ObjectTypeDiagram: return {InspectorPageGeneral};
        default:
            return {InspectorPageGeneral, InspectorPageSchedule, InspectorPageProject, InspectorPageLinks,
                    InspectorPageAuxiliary};
    }
}

int32_t kivInspectorController::firstPageForType(int32_t type, int32_t remembered) {
    // Keeps the remembered page if the type has a tab for it and falls back to General otherwise.
    // With Schedule remembered, a comment or a group opens at General, while a type of the default
    // case opens at Schedule.
    switch (type) {
        case ObjectTypeComment:
            return remembered == InspectorPageLinks || remembered == InspectorPageAuxiliary ? remembered
                                                                                            : InspectorPageGeneral;
        case ObjectTypeGroup:
            return remembered == InspectorPageProject || remembered == InspectorPageAuxiliary ? remembered
                                                                                              : InspectorPageGeneral;
        case ObjectTypeDiagram: return InspectorPageGeneral;
        default: return remembered;
    }
}

std::shared_ptr<kivInspectorPageDelegate> kivInspectorController::pageForTag(int32_t tag,
                                                                             std::weak_ptr<kivInspectorController> inspector) {
    switch (tag) {
        case InspectorPageSchedule: return std::make_shared<kivTimingPageDelegate>(std::move(inspector));
        case InspectorPageProject: return std::make_shared<kivProjectPageDelegate>(std::move(inspector));
        case InspectorPageLinks: return std::make_shared<kivLinksPageDelegate>(std::move(inspector));
        case InspectorPageAuxiliary: return std::make_shared<kivAuxPageDelegate>(std::move(inspector));
        default: return std::make_shared<kivGeneralPageDelegate>(std::move(inspector));
    }
}

std::shared_ptr<kivInspectorPageDelegate> kivInspectorController::newPage(int32_t tag) {
    // shared_from_this needs a shared_ptr that already owns the inspector, which is not yet so in
    // the constructor; the first page is therefore made in viewDidLoad.
    return pageForTag(tag, std::static_pointer_cast<kivInspectorController>(shared_from_this()));
}

// ---- creation ----

kivInspectorController::kivInspectorController(std::weak_ptr<kivCardDelegate> host, bool editing)
    : kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (obj) setTitle(kivObject::kivTypeSectionDescription(kivObject::kivTypeSection(obj->kivType())));

    // The close button goes to the host; the form button and Edit to this inspector, which
    // owns the items (they never outlive it).
    std::weak_ptr<kivCardDelegate> weakHost = kivDelegate_;
    closeButton_ = BarButtonItem::system(SystemItem::Stop, [weakHost](BarButtonItem&) {
        if (auto hh = weakHost.lock()) hh->dismissCard();
    });
    // A modal card gets the close button alone. Other cards add a button that asks the host for
    // the modal form; it shows a text title when its image is not available.
    if (h && h->isModalCard()) {
        navigationItem().setLeftBarButtonItem(closeButton_);
    } else {
        auto form = inspectorArtwork("dveForm.png");
        auto formButton = form ? BarButtonItem::withImage(*form, platform::ui::BarItemStyle::Plain)
                               : BarButtonItem::withTitle("Form", platform::ui::BarItemStyle::Plain);
        formButton->setAction([this](BarButtonItem&) { needModalCard(); });
        navigationItem().setLeftBarButtonItems({closeButton_, formButton});
    }
    // Opening in editing sets no right button here, because viewDidLoad calls startEdit, which
    // puts Done there. A card that may not edit gets neither button, even if editing was asked
    // for.
    if (isCanEdit() && editing)
        isInitEdited_ = true;
    else if (isCanEdit() && obj)
        navigationItem().setRightBarButtonItem(makeEditButton());
    isNeedCheck_ = false;
}

kivInspectorController::~kivInspectorController() {
    if (updateDelay_) updateDelay_->invalidate();
}

std::shared_ptr<BarButtonItem> kivInspectorController::makeEditButton() {
    return BarButtonItem::system(SystemItem::Edit, [this](BarButtonItem&) { startEdit(); });
}

bool kivInspectorController::isCanEdit() const {
    auto h = kivDelegate();
    // Without a host or a diagram nothing forbids editing, so the answer is true. In a hidden or
    // locked diagram the one object that stays editable is the diagram itself, compared by
    // identity.
    if (!h) return true;
    auto diagramm = h->diagramm();
    if (!diagramm || !diagramm->isHiddenOrLocked()) return true;
    return h->object() == std::static_pointer_cast<kivObject>(diagramm);
}

// ---- the view ----

void kivInspectorController::viewDidLoad() {
    // Order matters here: the table goes in first so that the tab bar lies over it, the tabs are
    // set before setPage looks for the one to select, and startEdit comes last because it switches
    // both the table and the page.
    auto root = view();
    root->setBackgroundColor(platform::ui::look::groupedBackground());
    const platform::Rect bounds = root->bounds();

    tableView_ = std::make_shared<platform::ui::TableView>(bounds, platform::ui::TableViewStyle::Grouped);
    tableView_->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    tableView_->setAllowsSelectionDuringEditing(true);
    root->addSubview(tableView_);

    toolbar_ = std::make_shared<platform::ui::TabBar>(platform::Rect{0, 0, bounds.width, kTabBarHeight});
    toolbar_->setAutoresizingMask(platform::ui::FlexibleWidth);
    root->addSubview(toolbar_);
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    const int32_t remembered = getDefaultPageTag();
    int32_t first = remembered;
    if (obj) {
        std::vector<platform::ui::TabBarItem> items;
        for (int32_t tag : tabsForType(obj->kivType())) {
            const auto& tab = inspector_controller::kTabs[tag];
            items.push_back({platform::localized(tab.title), inspectorArtwork(tab.image), tab.tag, true});
        }
        toolbar_->setItems(std::move(items));
        first = firstPageForType(obj->kivType(), remembered);
    }
    // The inspector owns the tab bar and the bar owns this callback, so a strong capture would
    // form a cycle and neither would be freed.
    std::weak_ptr<kivInspectorController> weakSelf =
        std::static_pointer_cast<kivInspectorController>(shared_from_this());
    toolbar_->didSelectItem = [weakSelf](platform::ui::TabBar&, const platform::ui::TabBarItem& item) {
        if (auto self = weakSelf.lock()) self->tabBarDidSelectItem(item.tag);
    };
    // The line fills the last half point of the bar, from 48.5 to 49, and the flexible top margin
    // keeps it at the bottom edge.
    hairline_ = std::make_shared<platform::ui::View>(platform::Rect{0, kTabBarHeight - 0.5, bounds.width, 0.5});
    hairline_->setBackgroundColor(platform::gfx::Color::rgba(0.8, 0.8, 0.85));
    hairline_->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleTopMargin);
    toolbar_->addSubview(hairline_);

    // A stage shows its page now and pushes its card once the inspector is on screen and laid
    // out (a push while the card is still building its first screen would land in no frame).
    const int32_t stagePage = stagePageFor(initStage_);
    setPage(stagePage >= 0 ? stagePage : first);
    stagePending_ = initStage_ != CardStageNone;
    // isInitEdited_ is still true when startEdit runs, which keeps it from asking the host for a
    // modal card; startEdit then clears it.
    if (isInitEdited_) startEdit();
}

void kivInspectorController::viewDidAppear(bool) {
    if (!stagePending_) return;
    // Cleared before the push, since this method runs again when the user comes back from the
    // pushed card, which would otherwise be pushed once more.
    stagePending_ = false;
    pushStageAction(initStage_);
}

int32_t kivInspectorController::stagePageFor(int32_t stage) {
    switch (stage) {
        case CardStageTiming: return InspectorPageSchedule;
        case CardStageDecision:
        case CardStageChecklist: return InspectorPageGeneral;
        case CardStageTime: return InspectorPageProject;
        default: return -1;
    }
}

void kivInspectorController::viewWillAppear(bool) {
    if (tableView_) tableView_->reloadData();
}

void kivInspectorController::viewWillDisappear(bool) {
    if (tableView_ && tableView_->isEditing() && pageDelegate_) pageDelegate_->saveFields();
}

void kivInspectorController::viewDidLayoutSubviews() {
    if (!toolbar_ || !tableView_) return;
    // The tab bar sits right under the navigation bar; the table's content starts below it
    // (our grouped table has no top gap of its own to slide under the bar).
    const double top = topLayoutGuideLength();
    platform::Rect f = toolbar_->frame();
    f.y = top;
    toolbar_->setFrame(f);
    auto insets = tableView_->contentInset();
    const double wanted = top + f.height;
    if (insets.top != wanted) {
        // Read before the inset changes, because a table scrolled to its top has an offset of
        // minus its old inset. With a top of 64 the wanted inset is 64 + 49 = 113, and a table at
        // its top moves to -113; one scrolled further down is given no new offset.
        const bool atTop = tableView_->contentOffset().y <= -insets.top;
        insets.top = wanted;
        insets.bottom = bottomLayoutGuideLength();
        tableView_->setContentInset(insets);
        if (atTop) tableView_->setContentOffset({0, -wanted});
    }
    // Pages size text rows by the view's width: a new width asks for the heights again.
    const double width = view()->bounds().width;
    // layoutWidth_ starts at -1, so the first layout reloads as well.
    if (width != layoutWidth_) {
        layoutWidth_ = width;
        tableView_->reloadData();
    }
}

// ---- pages ----

void kivInspectorController::setPage(int32_t tag) {
    if (tag == currentPageTag_) return;
    // The old page saves first: assigning pageDelegate_ below ends the inspector's ownership of
    // it, and fields not yet saved could go with it.
    if (pageDelegate_) pageDelegate_->saveFields();
    currentPageTag_ = tag;
    pageDelegate_ = newPage(tag);
    if (toolbar_) {
        // An item of the tag becomes the selected one; without one the selection stays.
        for (const auto& item : toolbar_->items())
            if (item.tag == tag) {
                toolbar_->setSelectedItemTag(tag);
                break;
            }
    }
    if (tableView_) {
        tableView_->setDataSource(pageDelegate_);
        tableView_->setTableDelegate(pageDelegate_);
        tableView_->reloadData();
    }
}

void kivInspectorController::tabBarDidSelectItem(int32_t tag) {
    setDefaultPageTag(tag);
    setPage(tag);
}

// ---- stages ----

void kivInspectorController::pushStage(int32_t stage) {
    // Before the view exists the stage is just kept, and a later call replaces an earlier one;
    // viewDidLoad then shows its page and viewDidAppear pushes its card.
    if (!isViewLoaded()) {
        initStage_ = stage;
        return;
    }
    pushStageAction(stage);
}

void kivInspectorController::pushStageAction(int32_t stage) {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    std::shared_ptr<ViewController> card;
    // The page changes even if the stage then yields no card, so a refused stage still leaves the
    // user at its page.
    if (const int32_t page = stagePageFor(stage); page >= 0) setPage(page);
    switch (stage) {
        case CardStageTiming: {
            // A break without a card refuses the stage. The timing card needs an object with
            // timing and without a drill-down; folders and proxies are left out, and a time buffer
            // has the card in plan mode alone.
            if (!obj || !obj->timing() || obj->haveDrillDown()) break;
            const int32_t type = obj->kivType();
            if (type == ObjectTypeFolder || type == ObjectTypeProxy) break;
            if (type == ObjectTypeTimeBuffer && kivObject::timingMode() != kivTiming::kPlan) break;
            auto timingCard = std::make_shared<kivCardTimingController>(kivDelegate_);
            timingCard->addDismissButton();
            card = timingCard;
            break;
        }
        // The conditions differ by stage: the decision card asks just for the right to edit, the
        // time card for an object as well, and the checklist card for a diagram, whether or not it
        // may be edited.
        case CardStageDecision:
            if (isCanEdit()) card = std::make_shared<kivCardDecisionStepController>(kivDelegate_);
            break;
        case CardStageTime:
            if (isCanEdit() && obj) card = std::make_shared<kivCardParmTimeController>(kivDelegate_);
            break;
        case CardStageChecklist:
            if (obj && obj->kivType() == ObjectTypeDiagram)
                card = std::make_shared<kivCardChecklistController>(kivDelegate_);
            break;
        default: break;
    }
    if (!card) return;
    if (auto* nav = navigationController()) nav->pushViewController(card, false);
}

// ---- the edit contract ----

void kivInspectorController::startEdit() {
    if (!isCanEdit()) return;
    auto h = kivDelegate();
    // On a tablet in landscape a tap on Edit also asks the host for a modal card, and the rest of
    // the method still runs for this inspector.
    if (h && platform::ui::Device::isTablet() && !isInitEdited_ && inspector_controller::isLandscape())
        h->needModalCard(true, CardStageNone);
    isInitEdited_ = false;
    navigationItem().setRightBarButtonItem(
        BarButtonItem::system(SystemItem::Done, [this](BarButtonItem&) { saveEdited(); }));
    // The table goes first, because a page learns from the table whether it is editing; its
    // startEdit would otherwise still see viewing mode.
    if (tableView_) tableView_->setEditing(true, true);
    if (pageDelegate_) pageDelegate_->startEdit();
}

void kivInspectorController::saveEdited() {
    navigationItem().setRightBarButtonItem(makeEditButton());
    // The fields are saved while the table is still editing. Were the mode left first, isEditing
    // would already be false for the page when saveFields runs.
    if (pageDelegate_) pageDelegate_->saveFields();
    if (tableView_) tableView_->setEditing(false, true);
    if (pageDelegate_) pageDelegate_->saveEdited();
    updateDelayFire();
}

void kivInspectorController::cancelEdited() {
    navigationItem().setLeftBarButtonItem(closeButton_);
    navigationItem().setRightBarButtonItem(makeEditButton());
    // Unlike Done, this does not call saveFields. It leaves the delayed timer alone too, so a
    // change reported earlier can still reach the host.
    if (tableView_) tableView_->setEditing(false, true);
    if (pageDelegate_) pageDelegate_->cancelEdited();
}

void kivInspectorController::needModalCard() {
    if (auto h = kivDelegate()) h->needModalCard(true, CardStageNone);
}

void kivInspectorController::dismissSelf() {
    // Saved before the host is let go, as pages reach their object through it. After the reset
    // kivDelegate() is null, so a timer that fires later ends in updateDelayFire without a call.
    if (tableView_ && tableView_->isEditing() && pageDelegate_) pageDelegate_->saveFields();
    if (auto h = kivDelegate()) h->dismissCard();
    kivDelegate_.reset();
}

// ---- the delayed update ----

void kivInspectorController::updateEditedObject() {
    isNeedCheck_ = true;
    // Moving the waiting timer joins quick changes into one report: changes at 0 s and 0.5 s give
    // a single one at 1.2 s.
    if (updateDelay_ && updateDelay_->isValid()) {
        updateDelay_->setFireDate(platform::Clock::now() + kUpdateDelay);
        return;
    }
    std::weak_ptr<kivInspectorController> weakSelf =
        std::static_pointer_cast<kivInspectorController>(shared_from_this());
    updateDelay_ = platform::Timer::scheduled(kUpdateDelay, false, [weakSelf](platform::Timer&) {
        if (auto self = weakSelf.lock()) self->updateDelayFire();
    });
    updateDelay_->setUsesModel(true);
}

void kivInspectorController::updateDelayFire() {
    // Done calls this as well as the timer, so a timer still waiting is stopped first; otherwise
    // it would report a second time.
    if (updateDelay_) updateDelay_->invalidate();
    updateDelay_.reset();
    // The flag stays set afterwards, so a later Done reports again unless setIsNeedCheck(false)
    // came between.
    if (!isNeedCheck_) return;
    auto h = kivDelegate();
    if (!h) return;
    auto obj = h->object();
    // A calendar post is checked by the watch before the host hears of the change; without a watch
    // the check is left out.
    if (obj && obj->isCalendarPost())
        if (auto* watch = kivCalendarWatch::calendarWatch()) watch->checkObject(obj);
    h->objectChanged();
}
