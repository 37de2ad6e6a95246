// What the General page does when the user acts on it: the edit hooks, typing, taps, inserts
// and deletes, row moves, switches and segments, and the list and checklist callbacks.
//
// Every change needs an object and a page that may edit (nothing changes on an object in a
// locked diagram); opening a diagram or a card changes nothing and is allowed wherever the
// row offers it. A change is written at once, marked for saving and registered for undo.
#include <algorithm>
#include <array>

#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivFolderVersion.h"
#include "core/kivObject.h"
#include "exchange/kivCloudCoordinator.h"
#include "execution/kivProxy.h"
#include "inspector/DiagramChecklist.h"
#include "inspector/PageInspector.h"
#include "inspector/kivCardChecklistController.h"
#include "inspector/kivCardDecisionStepController.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivCardTriggerController.h"
#include "inspector/kivCardVersionController.h"
#include "inspector/kivCloudModeController.h"
#include "inspector/kivGeneralPageDelegate.h"
#include "objects/kivComment.h"
#include "objects/kivFolder.h"
#include "objects/kivGroup.h"
#include "objects/screens/kivCardColorController.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"

using platform::ui::CellEditingStyle;
using platform::ui::IndexPath;
using platform::ui::RowAnimation;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace general_actions {

// A decision keeps at most four option texts, A to D. altCount is stored apart from them and is
// clamped to this value before it serves as a row limit, so a larger count can't index past the
// arrays.
constexpr long kSlots = 4;
// Walking up a diagram's ancestors stops here (a damaged parent chain must not hang).
constexpr int kMaxDepth = 1000;

// The text of an editor; an empty text over an absent one stays absent.
OptString typed(const platform::ui::TextView& view, const OptString& before) {
    // An absent name whose editor was left empty gives nullopt again, so dropEditors sees no
    // change. A name "Plan" that was cleared gives "", which differs from "Plan" and counts as an
    // edit.
    if (view.text().empty() && !before) return std::nullopt;
    return view.text();
}

// A copy by value of all that an option delete or move can change. The texts stay optional here,
// so undo can bring back an absent text as absent and not as an empty one.
struct DecisionState {
    std::array<OptString, kSlots> texts;
    uint64_t count = 0;
};

// Taken once before and once after a change; the two copies become the undo and redo sides.
DecisionState decisionState(kivObject& obj) {
    return {{obj.stringA(), obj.stringB(), obj.stringC(), obj.stringD()}, obj.altCount()};
}

// Writes the texts and the count together, since a count that doesn't fit the texts would show the
// wrong rows. It only touches the object: telling the host and redrawing the table is left to
// registerFlip.
void restoreDecision(kivObject& obj, const DecisionState& s) {
    obj.setStringA(s.texts[0]);
    obj.setStringB(s.texts[1]);
    obj.setStringC(s.texts[2]);
    obj.setStringD(s.texts[3]);
    obj.setAltCount(s.count);
    obj.setIsNeedSave(true);
}

// Takes plain strings, so a slot that was absent is written as an empty text. That is why the
// "before" state has to be taken from the object and not from these slots.
void writeSlots(kivObject& obj, const std::array<std::string, kSlots>& slots) {
    obj.setStringA(slots[0]);
    obj.setStringB(slots[1]);
    obj.setStringC(slots[2]);
    obj.setStringD(slots[3]);
}

// Each side of a change, run by undo or redo, registers the other.
void registerFlip(platform::UndoManager* undo, const void* target, const std::string& name, std::function<void()> back,
                  std::function<void()> forth, std::weak_ptr<kivCardDelegate> host,
                  std::weak_ptr<PageInspector> inspector) {
    // The closure copies all it needs and holds the host and inspector weakly, so an entry on the
    // undo stack doesn't keep a closed card alive. Once they are gone the change is still reverted
    // and only the refresh is skipped. The object is changed first, so the host and the table read
    // the new state.
    undo->registerUndo(target, [=] {
        back();
        registerFlip(undo, target, name, forth, back, host, inspector);
        if (auto h = host.lock()) h->objectChanged();
        if (auto i = inspector.lock())
            if (auto* table = i->tableView()) table->reloadData();
    });
    // The name arrives already localized from registerUndo and is passed on unchanged by each
    // flip, so undo and redo show the same title.
    undo->setActionName(name);
}


}  // namespace general_actions

namespace ga = general_actions;

// Climbs from the diagram to the object that opens it, then to the diagram holding that object,
// and so on. Example: folder F opens D1, and an object T in D1 opens D2. For F and D2 the walk
// sees T, moves on to D1, finds F as its parent and answers true.
bool kivGeneralPageDelegate::isAboveDiagramm(const std::shared_ptr<kivObject>& obj,
                                             const std::shared_ptr<kivDiagramm>& diagramm) {
    if (!obj) return false;
    auto d = diagramm;
    for (int depth = 0; d && depth < ga::kMaxDepth; ++depth) {
        if (d.get() == obj.get()) return true;
        auto parent = d->parent();
        if (!parent) return false;
        // The same object may be present as another instance, so an equal id counts as well as an
        // equal pointer. Id 0 is left out, as it would match objects that merely have no id.
        if (parent.get() == obj.get() || (obj->kivID() != 0 && parent->kivID() == obj->kivID())) return true;
        d = parent->diagramm();
    }
    return false;
}

// The order is fixed: slot i belongs to row i + 1 of a decision's options, as row 0 of that
// section holds no option. Deleting and moving options rely on this.
std::array<std::string, 4> kivGeneralPageDelegate::optionTexts(kivObject& obj) {
    return {obj.stringA().value_or(""), obj.stringB().value_or(""), obj.stringC().value_or(""),
            obj.stringD().value_or("")};
}

// To be called after the change has been made: it runs neither side itself. `actionName` is the
// untranslated key. Without a host or an undo manager the change simply stands with no way back.
void kivGeneralPageDelegate::registerUndo(const std::string& actionName, std::function<void()> back,
                                          std::function<void()> forth) {
    auto host = kivDelegate();
    auto* undo = host ? host->undoManager() : nullptr;
    if (undo == nullptr) return;
    ga::registerFlip(undo, this, platform::localized(actionName), std::move(back), std::move(forth), host, inspector());
}

// ---- small steps ----

void kivGeneralPageDelegate::push(std::shared_ptr<platform::ui::ViewController> controller) {
    if (auto* nav = navigationController()) nav->pushViewController(std::move(controller), true);
}

// The list gets only a weak reference to this page and answers through selectedItem or
// dismissList. shared_from_this needs the page to be owned by a shared_ptr already, so this can't
// be called from the constructor.
void kivGeneralPageDelegate::pushList(int32_t mode) {
    push(std::make_shared<kivListController>(std::weak_ptr<kivListDelegate>(shared_from_this()), mode));
}

// Pops only when a list is on top, so a call made when the list has already gone doesn't close
// some other screen.
void kivGeneralPageDelegate::popList() {
    auto* nav = navigationController();
    if (nav == nullptr || nav->viewControllers().empty()) return;
    if (dynamic_cast<kivListController*>(nav->viewControllers().back().get()) != nullptr) nav->popViewController(true);
}

// Both arguments are localization keys, translated here; callers pass the plain English text.
void kivGeneralPageDelegate::showAlert(const std::string& title, const std::string& message) {
    auto alert = platform::ui::AlertController::create(platform::localized(title), platform::localized(message));
    alert->addAction({platform::localized("Ok"), platform::ui::AlertActionStyle::Cancel, nullptr});
    alert->show(true);
}

// Takes section kinds rather than section numbers, because the number of an optional section
// depends on which others the object has. Kinds the object lacks are dropped, and without a table
// nothing happens.
void kivGeneralPageDelegate::reloadKinds(const std::vector<int32_t>& kinds, RowAnimation animation) {
    auto* table = tableView();
    if (table == nullptr) return;
    std::vector<long> sections;
    for (int32_t kind : kinds) {
        const long s = sectionOfType(kind);
        // sectionOfType answers 0 for a kind that isn't shown, but 0 is also the real number of
        // the type and number section. Only for that kind is 0 taken as a section; otherwise a
        // missing kind would reload the first section by mistake.
        if (s != 0 || kind == SectionTypeAndNumber) sections.push_back(s);
    }
    if (!sections.empty()) table->reloadSections(sections, animation);
}

void kivGeneralPageDelegate::reloadAll() {
    if (auto* table = tableView()) table->reloadData();
}

// ---- edit hooks ----

void kivGeneralPageDelegate::startEdit() {
    // Redraws the sections whose rows differ while editing: the versions of a folder, the style
    // rows of a comment, and type, number, name and description for those and other objects. A
    // diagram reloads the whole table instead.
    auto obj = object();
    if (!obj) return;
    if (obj->kivType() == ObjectTypeDiagram) return reloadAll();
    if (obj->kivType() == ObjectTypeFolder) reloadKinds({SectionDrillDown}, RowAnimation::Fade);
    if (obj->kivType() == ObjectTypeComment) reloadKinds({SectionTypeOptions}, RowAnimation::Fade);
    reloadKinds({SectionTypeAndNumber, SectionNameAndDescription}, RowAnimation::None);
}

// Leaving the edit redraws the same sections as entering it. No text is written here; saveFields
// ends the edit of the name and description.
void kivGeneralPageDelegate::saveEdited() { startEdit(); }

// May be called at any time, also more than once: after the first call the editors are gone and
// the next one returns early. Without an object there is nothing to write to, so the editors are
// only dropped.
void kivGeneralPageDelegate::saveFields() {
    auto obj = object();
    if (!obj) {
        dropEditors(false);
        return;
    }
    if (!nameEdit_ && !descEdit_) return;
    // Typing wrote the text already; a text left as it was is no change to report.
    if (dropEditors(true))
        if (auto i = inspector()) i->setIsNeedCheck(true);
}

// Ends the edit as one undo step (both texts in one group, named for the name when both
// changed), then the text views go. The edit ends at the editors' texts (`fromEditors`) or at
// what typing wrote. Answers whether a text changed.
bool kivGeneralPageDelegate::dropEditors(bool fromEditors) {
    // The object may have gone while the editors were open. Then no text is written, but the
    // editors and their starting texts are still cleared below.
    auto obj = object();
    bool changed = false;
    if (obj && (nameEdit_ || descEdit_)) {
        auto host = kivDelegate();
        std::weak_ptr<kivCardDelegate> weakHost = host;
        std::weak_ptr<PageInspector> weakInspector = inspector();
        // What editText needs to register the step itself. The manager may be null, and the
        // refresh holds host and inspector weakly because it can run long after the card was
        // closed.
        kivObject::TextUndo undo;
        undo.manager = host ? host->undoManager() : nullptr;
        undo.target = this;
        undo.refresh = [weakHost, weakInspector] {
            if (auto h = weakHost.lock()) h->objectChanged();
            if (auto i = weakInspector.lock())
                if (auto* table = i->tableView()) table->reloadData();
        };
        auto end = [&](kivObject::EditedText which, const std::shared_ptr<platform::ui::TextView>& edit,
                       const OptString& before) {
            // An editor that was never created means its text was not edited, so its starting text
            // was never taken and must not be compared.
            if (!edit) return;
            // saveFields reads the views. cancelEdited passes false and takes what
            // textViewDidChange has already written to the object, so text typed before a cancel
            // stays and still becomes an undo step.
            const OptString now = fromEditors ? ga::typed(*edit, before) : obj->editedText(which);
            if (now == before) return;
            // Typing has already overwritten the object's text, so the old value can't be read
            // from it any more; the text the edit began with has to be handed over.
            undo.before = before;
            obj->editText(which, now, undo);
            changed = true;
        };
        if (undo.manager != nullptr) undo.manager->beginUndoGrouping();
        // The name is ended last on purpose: the later step gives the group its title, so swapping
        // the two lines would name a double change after the description.
        end(kivObject::EditedText::Description, descEdit_, descBefore_);
        end(kivObject::EditedText::Name, nameEdit_, nameBefore_);
        if (undo.manager != nullptr) undo.manager->endUndoGrouping();
    }
    // The starting texts go with the views. Left behind, they would be compared with the next
    // object's texts or the next edit's.
    nameEdit_.reset();
    descEdit_.reset();
    nameBefore_.reset();
    descBefore_.reset();
    return changed;
}

// The editors are dropped before the reload, so that the rows are built anew without them.
void kivGeneralPageDelegate::cancelEdited() {
    dropEditors(false);
    auto obj = object();
    if (obj && obj->kivType() == ObjectTypeDiagram) return reloadAll();
    reloadKinds({SectionTypeAndNumber, SectionNameAndDescription}, RowAnimation::None);
}

// Null means that neither text has the keyboard focus, also when no editor exists.
platform::ui::View* kivGeneralPageDelegate::focusView() {
    if (nameEdit_ && nameEdit_->isFirstResponder()) return nameEdit_.get();
    if (descEdit_ && descEdit_->isFirstResponder()) return descEdit_.get();
    return nullptr;
}

// Runs for every change while typing and writes the text straight to the object. No undo data is
// passed, so single keystrokes leave no undo steps; dropEditors later registers one step for the
// whole edit.
void kivGeneralPageDelegate::textViewDidChange(platform::ui::TextView& view) {
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    // The starting text decides what an empty view means: absent if the text was absent before the
    // edit, empty otherwise. A view that is neither editor returns without reporting a change.
    if (&view == nameEdit_.get()) obj->editText(kivObject::EditedText::Name, ga::typed(view, nameBefore_));
    else if (&view == descEdit_.get()) obj->editText(kivObject::EditedText::Description, ga::typed(view, descBefore_));
    else return;
    updateEditedObject();
}

// ---- taps ----

void kivGeneralPageDelegate::tapOption(long row) {
    // The meaning of `row` depends on the object's type: a folder, diagram, group or comment tells
    // its rows apart, while a decision, trigger or proxy acts the same for whichever row is
    // passed.
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    auto host = kivDelegate();
    switch (obj->kivType()) {
        case ObjectTypeDecisionPoint:
            // Ends the running text edit first, so the name and description are complete and on
            // the undo stack before the next card opens.
            if (isEditing()) saveFields();
            push(std::make_shared<kivCardDecisionStepController>(host));
            break;
        case ObjectTypeTrigger: push(std::make_shared<kivCardTriggerController>(host)); break;
        case ObjectTypeFolder:
            if (row == 0) {
                // Must be set before the list opens: the move list and the drill-down list both
                // answer through selectedItem, and this flag alone tells it that the pick is a new
                // place for the folder.
                isMoveList_ = true;
                pushList(kivListController::kModeMoveFolder);
            } else if (row == 1 && kivCloudCoordinator::cloudStatus() == kivCloudCoordinator::StatusActive) {
                push(std::make_shared<kivCloudModeController>(host));
            }
            break;
        case ObjectTypeProxy: {
            auto proxy = std::dynamic_pointer_cast<kivProxy>(obj);
            auto master = proxy ? proxy->master() : nullptr;
            // A proxy without a master offers the list to pick one; with a master the tap goes to
            // the master's diagram and closes the inspector.
            if (!master) {
                pushList(kivListController::kModeProxyMaster);
            } else {
                if (host) host->showDiagrammFor(master);
                if (auto i = inspector()) i->dismissSelf();
            }
            break;
        }
        case ObjectTypeDiagram:
            // Row 4 opens the checklist card; the row after it, kChecklistRow, is the step cell
            // that cellForRow builds.
            if (row == 4) push(std::make_shared<kivCardChecklistController>(host));
            break;
        case ObjectTypeComment: {
            auto comment = std::dynamic_pointer_cast<kivComment>(obj);
            if (!comment) break;
            const uint64_t old = comment->commentStyle();
            // While editing, the row number is itself the style, so a tap on row 2 sets style 2.
            // Outside editing the tap keeps the present style.
            const uint64_t style = isEditing() ? static_cast<uint64_t>(row) : old;
            comment->setCommentStyle(style);
            comment->setIsNeedSave(true);
            // Tapping the style already set leaves no undo step, which would otherwise seem to do
            // nothing.
            if (style != old) {
                auto set = [comment](uint64_t v) {
                    return [comment, v] {
                        comment->setCommentStyle(v);
                        comment->setIsNeedSave(true);
                    };
                };
                registerUndo("Comment style", set(old), set(style));
            }
            if (host) host->objectChanged();
            reloadKinds({SectionTypeOptions}, RowAnimation::None);
            break;
        }
        case ObjectTypeGroup:
            if (row == 1) push(std::make_shared<kivCardColorController>(host));
            break;
        default: break;
    }
}

void kivGeneralPageDelegate::tapDrillDown(long) {
    auto obj = object();
    if (!obj) return;
    // Where a versions folder exists, this tap only offers to pick a drill-down; opening the
    // folder's diagram or a version is the part of tapVersion.
    if (versionFolder()) {
        if (isCanEdit()) addDrillDown();
        return;
    }
    if (obj->haveDrillDown()) {
        if (auto host = kivDelegate()) host->drillDown();
        if (auto i = inspector()) i->dismissSelf();
    } else if (isCanEdit()) {
        addDrillDown();
    }
}

// Turns a row of the versions layout into an action: open the folder's diagram, open a version or
// add one. Opening also works on a page that may not edit; adding doesn't.
void kivGeneralPageDelegate::tapVersion(long row) {
    auto obj = object();
    auto folder = versionFolder();
    if (!obj || !folder) return;
    const auto& versions = folder->versions();
    const long n = versions ? static_cast<long>(versions->size()) : 0;
    const bool isDiagram = obj->kivType() == ObjectTypeDiagram;
    const long e = isEditing() ? 1 : 0;
    // The first row after the versions and the add row. With three versions outside editing it is
    // 1 + 3 + 0 = 4, as rows 0 to 3 hold version 0, the title and versions 1 and 2. While editing
    // the add row takes row 4 and the separator moves to 5. Without a list it is 1, or 3 while
    // editing.
    const long separator = (versions ? 1 : e) + (versions ? n : 1) + e;
    // The title, the separator and whatever follows it, such as the thumbnail switch, don't react
    // to taps.
    if (row == 1 || row >= separator) return;
    auto host = kivDelegate();
    if (row == 0) {
        // On a diagram whose folder has no version list yet, row 0 starts that list instead of
        // opening a diagram.
        if (isDiagram && !versions) {
            if (isCanEdit()) addFolderVersion();
            return;
        }
        if (host) host->drillDown();
        if (auto i = inspector()) i->dismissSelf();
        return;
    }
    // Row r shows version r - 1 here: with three versions, row 2 opens version 1 and row 3 opens
    // version 2, while row 4 falls through to adding.
    if (versions && row - 1 < n) {
        if (host) host->drillDownVersion(row - 1);
        if (auto* table = tableView()) {
            // The host may now stand on another diagram, and each answer of this page is worked
            // out from the host's object. Detached, the table asks no more questions while the
            // inspector closes.
            table->setDataSource({});
            table->setDelegate({});
        }
        if (auto i = inspector()) i->dismissSelf();
        return;
    }
    if (isCanEdit()) addFolderVersion();
}

// Row 0 is version 0, row 1 is the title and has no details, and from row 2 on the index is row -
// 1. Rows past the last version, such as the add row, are turned away by the range check.
void kivGeneralPageDelegate::versionDetail(long row) {
    auto folder = versionFolder();
    if (!folder || !folder->versions() || row == 1) return;
    const long index = row == 0 ? 0 : row - 1;
    const auto& versions = *folder->versions();
    if (index < 0 || index >= static_cast<long>(versions.size())) return;
    push(std::make_shared<kivCardVersionController>(versions[static_cast<std::size_t>(index)], kivDelegate()));
    // The card is given the version and not its folder, so the folder is marked for saving here.
    folder->setIsNeedSave(true);
}

// A tap means two things: on a diagram it chooses the active layer, on another object it puts the
// object into the layer or takes it out. `row` is the index of the layer in the diagram's list.
void kivGeneralPageDelegate::tapLayer(long row) {
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    auto d = obj->kivType() == ObjectTypeDiagram ? std::dynamic_pointer_cast<kivDiagramm>(obj) : obj->diagramm();
    if (!d || !d->kivLayers() || row < 0 || row >= static_cast<long>(d->kivLayers()->size())) return;
    auto host = kivDelegate();
    if (obj->kivType() == ObjectTypeDiagram) {
        const int64_t old = d->activeLayer();
        if (old == row) return;
        d->setActiveLayer(row);
        d->setIsNeedSave(true);
        auto set = [d](int64_t v) {
            return [d, v] {
                d->setActiveLayer(v);
                d->setIsNeedSave(true);
            };
        };
        registerUndo("Active layer", set(old), set(row));
    } else {
        if (d->isHiddenOrLocked()) return;
        const bool in = obj->isInLayer(row);
        // The diagram decides whether the object may leave or enter the layer; a refusal ends the
        // tap with nothing changed and nothing reported.
        if (in ? !d->canExcludeObject(obj, row) : !d->canIncludeObject(obj, row)) return;
        if (in) d->excludeObject(obj, row);
        else d->includeObject(obj, row);
        // Membership is read again, so an undo step is registered only if the call really changed
        // it. `in` is the old state: undo goes back to it, redo to its opposite.
        if (obj->isInLayer(row) != in) {
            std::weak_ptr<kivDiagramm> wd = d;
            auto set = [wd, obj, row](bool into) {
                return [wd, obj, row, into] {
                    auto diagramm = wd.lock();
                    if (!diagramm) return;
                    if (into) diagramm->includeObject(obj, row);
                    else diagramm->excludeObject(obj, row);
                };
            };
            registerUndo("Layers", set(in), set(!in));
        }
    }
    // The host may drop or change its object when told of the layers. Holding the old one keeps
    // the comparison valid; if the object is no longer the same, the page would show something
    // else, so the inspector closes instead of redrawing.
    const auto before = obj;
    if (host) host->layersDidChanged();
    if (object() == before) reloadKinds({SectionLayers}, RowAnimation::None);
    else if (auto i = inspector()) i->dismissSelf();
}

// ---- drill-down and versions ----

void kivGeneralPageDelegate::addDrillDown() {
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    // On a diagram opened by a folder, the folder is the one that owns the drill-down, so its type
    // is the one checked.
    std::shared_ptr<kivObject> concerned = versionFolder();
    if (!concerned) concerned = obj;
    if (!kivObject::kivTypeCanDrillDown(concerned->kivType())) return;
    // A flag left over from a move would make selectedItem treat the pick as a folder move.
    isMoveList_ = false;
    pushList(kivListController::kModeDrillDown);
}

void kivGeneralPageDelegate::addFolderVersion() {
    auto obj = object();
    auto folder = versionFolder();
    if (!obj || !folder || !isCanEdit()) return;
    // Asked before addVersion, because adding may create the list and the answer afterwards would
    // no longer tell how the table looked.
    const bool hadList = folder->isHaveVersions();
    auto added = folder->addVersion();
    if (!added) return;
    auto* table = tableView();
    if (table == nullptr) return;
    if (obj->kivType() == ObjectTypeDiagram && !hadList) {
        reloadKinds({SectionDrillDown}, RowAnimation::Fade);
    } else if (folder->versions()) {
        // The new version comes last. If there are now four, its index is 3 and its row is 4,
        // which equals the size of the list.
        const long row = static_cast<long>(folder->versions()->size());
        const long section = sectionOfType(SectionDrillDown);
        // A folder that had no list gains its title row and first version row together.
        if (!hadList) table->reloadSections({section}, RowAnimation::Automatic);
        else table->insertRows({{section, row}}, RowAnimation::Automatic);
    }
}

void kivGeneralPageDelegate::commitDrillDown(CellEditingStyle style, long row) {
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    auto folder = versionFolder();
    // Decides what the insert button means: another version when the folder has its diagram
    // already, otherwise the first drill-down.
    const bool versionsForm = folder && folder->haveDrillDown();
    if (style == CellEditingStyle::Insert) {
        if (versionsForm) addFolderVersion();
        else addDrillDown();
        return;
    }
    if (style != CellEditingStyle::Delete) return;
    // Row 0 stands for the drill-down itself, so deleting it removes the whole drill-down from the
    // folder or, without one, from the object.
    if (row == 0) {
        std::shared_ptr<kivObject> concerned = folder;
        if (!concerned) concerned = obj;
        if (!concerned->haveDrillDown()) return;
        concerned->deleteDrillDown();
        concerned->setIsNeedSave(true);
        reloadAll();
        return;
    }
    // The size check keeps the index in range and excludes the add row: with three versions, row 3
    // deletes version 2, while row 4 is ignored. The title in row 1 can't be deleted.
    if (row >= 2 && folder && folder->versions() && static_cast<long>(folder->versions()->size()) >= row) {
        folder->deleteVersionAtIndex(row - 1);
        reloadAll();
    }
}

// ---- decision options and proxy master ----

void kivGeneralPageDelegate::deleteDecisionOption(long row) {
    // Removes the text of the row, closes the gap and lowers the count, all as one undo step.
    auto obj = object();
    if (!obj || !isCanEdit() || obj->kivType() != ObjectTypeDecisionPoint) return;
    const long options = static_cast<long>(obj->altCount());
    // At least two options must remain, so with two left nothing is deleted. Row 0 and rows beyond
    // the four slots are no options.
    if (row < 1 || row > std::min(options, ga::kSlots) || options < 3) return;
    const auto before = ga::decisionState(*obj);
    auto slots = optionTexts(*obj);
    // Deleting row 2 of A, B, C, D rotates the tail to A, C, D, B, and clearing the last slot
    // leaves A, C, D and an empty text. For row 4 the rotation does nothing and only the clearing
    // counts.
    std::rotate(slots.begin() + (row - 1), slots.begin() + row, slots.end());
    slots.back().clear();
    ga::writeSlots(*obj, slots);
    obj->setAltCount(static_cast<uint64_t>(options - 1));
    obj->setIsNeedSave(true);
    const auto after = ga::decisionState(*obj);
    registerUndo("Delete option", [obj, before] { ga::restoreDecision(*obj, before); },
                 [obj, after] { ga::restoreDecision(*obj, after); });
    if (auto host = kivDelegate()) host->objectChanged();
    reloadKinds({SectionTypeOptions}, RowAnimation::Fade);
}

void kivGeneralPageDelegate::deleteProxyMaster() {
    auto proxy = std::dynamic_pointer_cast<kivProxy>(object());
    if (!proxy || !isCanEdit()) return;
    // Read before it is cleared, as undo needs it. The undo step holds it weakly, so if the master
    // is gone by then, undo leaves the proxy without one.
    auto old = proxy->master();
    proxy->setNewMaster(nullptr);
    if (old) {
        std::weak_ptr<kivObject> wold = old;
        registerUndo("Proxy master", [proxy, wold] { proxy->setNewMaster(wold.lock()); },
                     [proxy] { proxy->setNewMaster(nullptr); });
    }
    reloadAll();
    if (auto host = kivDelegate()) host->objectChanged();
}

// ---- row moves ----

IndexPath kivGeneralPageDelegate::targetIndexPathForMove(TableView&, const IndexPath& from, const IndexPath& proposed) {
    // Called while a row is dragged, to keep the drop inside the rows that may be reordered. It
    // changes nothing; moveRow does the work after the drop.
    const int32_t kind = sectionTypeFor(from.section);
    if (kind == SectionDrillDown) {
        auto folder = versionFolder();
        const long n = folder && folder->versions() ? static_cast<long>(folder->versions()->size()) : 0;
        if (n < 2) return from;
        // A drag above the section lands on row 0, version 0; one below lands on row n, the last
        // version. With three versions that is row 3, holding version 2.
        if (proposed.section < from.section) return {from.section, 0};
        if (proposed.section > from.section) return {from.section, n};
        // Row 1 is the "Versions" title and can't take a version, so the drop goes to row 0. The
        // clamp below keeps drops off the add row, the separator and the switch.
        if (proposed.row == 1) return {from.section, 0};
        return {from.section, std::min(proposed.row, n)};
    }
    auto obj = object();
    if (kind == SectionTypeOptions && obj && obj->kivType() == ObjectTypeDecisionPoint) {
        const long options = std::min(static_cast<long>(obj->altCount()), ga::kSlots);
        // Options fill rows 1 up to their count, so a drop on row 0 or above the section becomes
        // row 1, and one below the section becomes the last option.
        if (proposed.section < from.section || (proposed.section == from.section && proposed.row < 1))
            return {from.section, 1};
        if (proposed.section > from.section) return {from.section, options};
        return {from.section, std::min(proposed.row, options)};
    }
    return {from.section, 1};
}

void kivGeneralPageDelegate::moveRow(TableView& tableView, const IndexPath& from, const IndexPath& to) {
    auto obj = object();
    // Moves between sections are refused, since the row arithmetic below holds only within one
    // section.
    if (!obj || from.section != to.section || !isCanEdit()) return;
    const int32_t kind = sectionTypeFor(from.section);
    auto host = kivDelegate();
    if (kind == SectionDrillDown) {
        auto folder = versionFolder();
        if (!folder || from.row == 1 || to.row == 1) return;
        // Rows become version indexes by skipping the title: row 0 is version 0 and row 3 is
        // version 2. Dragging row 3 to the top thus calls moveVersionFrom(2, 0), and its undo
        // calls moveVersionFrom(0, 2).
        const int64_t src = from.row > 0 ? from.row - 1 : 0;
        const int64_t dst = to.row > 0 ? to.row - 1 : 0;
        if (src == dst) return;
        folder->moveVersionFrom(src, dst);
        std::weak_ptr<kivFolder> wf = folder;
        auto move = [wf](int64_t a, int64_t b) {
            return [wf, a, b] {
                if (auto f = wf.lock()) f->moveVersionFrom(a, b);
            };
        };
        registerUndo("Move version", move(dst, src), move(src, dst));
        reloadKinds({SectionTypeOptions}, RowAnimation::None);
        // Once the table has finished the move, the "Versions" title goes back to row 1.
        std::weak_ptr<kivGeneralPageDelegate> self = shared_from_this();
        platform::RunLoop::main().postEvent([self] {
            if (auto page = self.lock()) page->reloadKinds({SectionDrillDown}, RowAnimation::None);
        });
        folder->setIsNeedSave(true);
        obj->setIsNeedSave(true);
        if (host) host->objectChanged();
        return;
    }
    if (kind != SectionTypeOptions || obj->kivType() != ObjectTypeDecisionPoint || from.row == 0 || to.row == 0) return;
    const long options = std::min(static_cast<long>(obj->altCount()), ga::kSlots);
    // Both rows must be real options; a drop on the starting row changes nothing and registers
    // nothing.
    if (from.row > options || to.row > options || from.row == to.row) return;
    const auto before = ga::decisionState(*obj);
    auto slots = optionTexts(*obj);
    // Copied out before the erase. Moving row 1 to row 3 in A, B, C, D erases to B, C, D and
    // inserts at index 2, giving B, C, A, D. The target index is meant for the list after the
    // erase, which matches where the table shows the row.
    const std::string moved = slots[static_cast<std::size_t>(from.row - 1)];
    std::vector<std::string> list(slots.begin(), slots.end());
    list.erase(list.begin() + (from.row - 1));
    list.insert(list.begin() + (to.row - 1), moved);
    std::copy(list.begin(), list.end(), slots.begin());
    ga::writeSlots(*obj, slots);
    // The moved cells' letters no longer fit their rows until the section is shown again;
    // the table lays its cells out once the move is done.
    std::weak_ptr<TableView> table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    platform::RunLoop::main().postEvent(
        [table, from, to] {
            auto t = table.lock();
            if (!t) return;
            for (const auto& path : {from, to})
                if (auto cell = t->cellForRow(path)) cell->textLabel().setText("#:");
        },
        false);
    obj->setIsNeedSave(true);
    const auto after = ga::decisionState(*obj);
    registerUndo("Move option", [obj, before] { ga::restoreDecision(*obj, before); },
                 [obj, after] { ga::restoreDecision(*obj, after); });
    if (host) host->objectChanged();
}

// ---- switches and segments ----

void kivGeneralPageDelegate::lockChanged(bool on) {
    auto d = std::dynamic_pointer_cast<kivDiagramm>(object());
    if (!d || !isCanEdit() || d->isHiddenOrLocked() == on) return;
    d->setIsHiddenOrLocked(on);
    d->setIsNeedSave(true);
    auto set = [d](bool v) {
        return [d, v] {
            d->setIsHiddenOrLocked(v);
            d->setIsNeedSave(true);
        };
    };
    registerUndo("Lock changes", set(!on), set(on));
}

void kivGeneralPageDelegate::syncPlanChanged(bool on) {
    auto d = std::dynamic_pointer_cast<kivDiagramm>(object());
    if (!d || !isCanEdit()) return;
    // Kept for undo. Setting the value the diagram already has writes it again but registers no
    // step.
    const bool old = d->isSyncPlan();
    d->setIsSyncPlan(on);
    d->setIsNeedSave(true);
    if (old != on) registerUndo("Sync plan on real", [d, old] { d->setIsSyncPlan(old); }, [d, on] { d->setIsSyncPlan(on); });
}

// The footer setting lives in the diagram's flag A. As in lockChanged, an unchanged value returns
// early, which lets !on stand for the old state.
void kivGeneralPageDelegate::showFooterChanged(bool on) {
    auto d = std::dynamic_pointer_cast<kivDiagramm>(object());
    if (!d || !isCanEdit() || d->isFlagA() == on) return;
    d->setIsFlagA(on);
    d->setIsNeedSave(true);
    auto set = [d](bool v) {
        return [d, v] {
            d->setIsFlagA(v);
            d->setIsNeedSave(true);
        };
    };
    registerUndo("Footer", set(!on), set(on));
    if (auto host = kivDelegate()) host->objectChanged();
}

// Works on the page's object whatever its type, as the preview flag belongs to the common object
// class.
void kivGeneralPageDelegate::setThumbnail(bool on) {
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    const bool old = obj->isPreview();
    obj->setIsPreview(on);
    obj->setIsNeedSave(true);
    if (old != on) {
        auto set = [obj](bool v) {
            return [obj, v] {
                obj->setIsPreview(v);
                obj->setIsNeedSave(true);
            };
        };
        registerUndo("Show thumbnail", set(old), set(on));
    }
    if (auto host = kivDelegate()) host->objectChanged();
}

void kivGeneralPageDelegate::setFolderUseTiming(bool on) {
    auto folder = std::dynamic_pointer_cast<kivFolder>(object());
    if (!folder || !isCanEdit()) return;
    const bool old = folder->isUseTiming();
    folder->setIsUseTiming(on);
    if (old != on)
        registerUndo("Use timing", [folder, old] { folder->setIsUseTiming(old); },
                     [folder, on] { folder->setIsUseTiming(on); });
    // The options are drawn again after this switch, unlike after setFolderShowTiming, which only
    // tells the host.
    reloadKinds({SectionTypeOptions}, RowAnimation::Fade);
    if (auto host = kivDelegate()) host->objectChanged();
}

void kivGeneralPageDelegate::setFolderShowTiming(bool on) {
    auto folder = std::dynamic_pointer_cast<kivFolder>(object());
    if (!folder || !isCanEdit()) return;
    const bool old = folder->isShowTiming();
    folder->setIsShowTiming(on);
    if (old != on)
        registerUndo("Show timing", [folder, old] { folder->setIsShowTiming(old); },
                     [folder, on] { folder->setIsShowTiming(on); });
    if (auto host = kivDelegate()) host->objectChanged();
}

void kivGeneralPageDelegate::setGroupMixColor(bool on) {
    auto group = std::dynamic_pointer_cast<kivGroup>(object());
    if (!group || !isCanEdit()) return;
    const bool old = group->isColorMix();
    group->setIsColorMix(on);
    group->setIsNeedSave(true);
    if (old != on)
        registerUndo("Mix color", [group, old] { group->setIsColorMix(old); }, [group, on] { group->setIsColorMix(on); });
    if (auto host = kivDelegate()) host->objectChanged();
}

// A group keeps its layout in altCount, the field in which a decision keeps its number of options.
// A negative segment, meaning no selection, must be stopped before the cast: -1 would become a
// huge unsigned number.
void kivGeneralPageDelegate::groupLayoutChanged(long segment) {
    auto group = std::dynamic_pointer_cast<kivGroup>(object());
    if (!group || !isCanEdit() || segment < 0) return;
    const uint64_t old = group->altCount();
    const auto layout = static_cast<uint64_t>(segment);
    if (old == layout) return;
    group->setAltCount(layout);
    group->setIsNeedSave(true);
    auto set = [group](uint64_t v) {
        return [group, v] {
            group->setAltCount(v);
            group->setIsNeedSave(true);
        };
    };
    registerUndo("Group layout", set(old), set(layout));
    if (auto host = kivDelegate()) host->objectChanged();
}

// ---- list screen ----

std::shared_ptr<kivDiagramm> kivGeneralPageDelegate::openDiagramm() {
    // The diagram the host has open, which need not be the page's object. Null without a host, and
    // listKivID then answers 0.
    auto host = kivDelegate();
    return host ? host->diagramm() : nullptr;
}

uint64_t kivGeneralPageDelegate::listKivID() {
    auto d = openDiagramm();
    return d ? d->kivID() : 0;
}

// Leaving the list without a pick also ends the move, so a later drill-down pick isn't taken for a
// folder move.
void kivGeneralPageDelegate::dismissList() { isMoveList_ = false; }

// The single entry for picks from all three lists. The order of the tests matters: a proxy is
// recognised by its type, a folder move by isMoveList, and only what is left is a drill-down pick.
void kivGeneralPageDelegate::selectedItem(const kivListItem& item) {
    auto obj = object();
    if (!obj) return;
    if (obj->kivType() == ObjectTypeProxy) return pickMaster(item);
    if (isMoveList_) return moveFolder(item);
    if (!kivObject::kivTypeCanDrillDown(obj->kivType()) || !isCanEdit()) return;
    obj->addDrillDownUsing(item.drillDownID);
    obj->setIsNeedSave(true);
    // Copied because `item` is a reference that may not outlive this call, while the redo closure
    // does.
    const uint64_t id = item.drillDownID;
    registerUndo("Drill down diagram", [obj] { obj->deleteDrillDown(); }, [obj, id] { obj->addDrillDownUsing(id); });
    if (auto host = kivDelegate()) host->objectChanged();
    popList();
    reloadAll();
}

// The pick's object, looked up first so a failure can say whether it was missing or would
// make the proxy depend on itself.
void kivGeneralPageDelegate::pickMaster(const kivListItem& item) {
    auto proxy = std::dynamic_pointer_cast<kivProxy>(object());
    if (!proxy || !isCanEdit()) return;
    std::shared_ptr<kivObject> found;
    // Both ids are needed: the diagram is loaded first, then asked for the object. If either is 0
    // the pick counts as not found.
    if (item.kivID != 0 && item.diagrammID != 0)
        if (auto d = kivDiagramm::loadByID(item.diagrammID)) found = d->objectByID(item.kivID);
    auto old = proxy->master();
    // A pick that can't be found leaves the present master in place.
    if (found) proxy->setNewMaster(found);
    // Read back because setNewMaster may refuse. An object that was found but left no master
    // behind means the cycle alert; the comparison below likewise uses the master actually set.
    auto now = proxy->master();
    if (!found) showAlert("Can not set object", "Object not found");
    else if (!now) showAlert("Can not set object", "Cycle depence detected");
    if (now != old) {
        std::weak_ptr<kivObject> wold = old, wnow = now;
        registerUndo("Proxy master", [proxy, wold] { proxy->setNewMaster(wold.lock()); },
                     [proxy, wnow] { proxy->setNewMaster(wnow.lock()); });
    }
    if (auto host = kivDelegate()) host->objectChanged();
    popList();
    reloadAll();
}

// A folder never goes into its own drill-down or any diagram below it: that would cut the
// folder and its diagrams off from the tree.
void kivGeneralPageDelegate::moveFolder(const kivListItem& item) {
    // Cleared before the first return, so a move that fails can't turn the next pick into another
    // move.
    isMoveList_ = false;
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    auto from = obj->diagramm();
    if (!from) return;
    // Id 0 names no diagram and passes a null target on to move. A non-zero id that can't be
    // loaded is a different case and stops with an alert.
    auto target = item.drillDownID != 0 ? kivDiagramm::loadByID(item.drillDownID) : nullptr;
    if (item.drillDownID != 0 && !target) {
        popList();
        showAlert("Can not move folder", "Diagram not found");
        return;
    }
    if (target && isAboveDiagramm(obj, target)) {
        popList();
        showAlert("Can not move folder", "A folder can not be moved into its own diagrams");
        return;
    }
    from->move(obj, target);
    // The folder's real place is read back, since with a null target the destination isn't known
    // here. Only a real change of diagram gets an undo step.
    auto to = obj->diagramm();
    if (to && to != from) {
        std::weak_ptr<kivDiagramm> wfrom = from, wto = to;
        auto move = [obj](std::weak_ptr<kivDiagramm> a, std::weak_ptr<kivDiagramm> b) {
            return [obj, a, b] {
                // Both diagrams are held weakly; if either has gone, undo or redo leaves the
                // folder where it is rather than calling move with a null target.
                auto src = a.lock();
                auto dst = b.lock();
                if (src && dst) src->move(obj, dst);
            };
        };
        registerUndo("Move folder", move(wto, wfrom), move(wfrom, wto));
    }
    if (auto host = kivDelegate()) host->objectChanged();
    if (auto i = inspector()) i->dismissSelf();
}

// ---- checklist step cell ----

int64_t kivGeneralPageDelegate::diagramNumber() {
    // Answers 0 when the page's object is no diagram.
    auto d = std::dynamic_pointer_cast<kivDiagramm>(object());
    return d && d->kivType() == ObjectTypeDiagram ? d->checklistNumber() : 0;
}

// The step cell marks the diagram's own step as the selected one, so both questions have the same
// answer.
int64_t kivGeneralPageDelegate::selectedNumber() { return diagramNumber(); }

void kivGeneralPageDelegate::checkNumber(int64_t number, bool checked) {
    auto d = std::dynamic_pointer_cast<kivDiagramm>(object());
    if (!d || d->kivType() != ObjectTypeDiagram || !isCanEdit()) return;
    // Undo and redo work with the diagram's number before and after, not with the tapped number,
    // because the checklist helpers decide which number results from a check or an uncheck.
    const int64_t old = d->checklistNumber();
    if (checked) checklistCheckNumber(*d, number);
    else checklistUncheckNumber(*d, number);
    const int64_t now = d->checklistNumber();
    if (old != now)
        registerUndo("Checklist", [d, old] { checklistPromoteToNumber(*d, old); },
                     [d, now] { checklistPromoteToNumber(*d, now); });
    reloadChecklistRow();
}

void kivGeneralPageDelegate::stepAction(int64_t code) {
    auto d = std::dynamic_pointer_cast<kivDiagramm>(object());
    if (!d || d->kivType() != ObjectTypeDiagram || !isCanEdit()) return;
    const int64_t old = d->checklistNumber();
    auto undoTo = [this, d, old](int64_t now) {
        if (old != now)
            registerUndo("Checklist", [d, old] { checklistPromoteToNumber(*d, old); },
                         [d, now] { checklistPromoteToNumber(*d, now); });
    };
    // A code that carries no promotion does nothing at all, not even a redraw.
    const auto promotion = kivChecklistStepCell::stepActionPromotion(code);
    if (!promotion) return;
    checklistPromoteToNumber(*d, *promotion);
    // Registered before the card is dismissed, because registerUndo reaches the undo manager
    // through the host.
    undoTo(*promotion);
    if (code == kivChecklistStepCell::kAnalyseStep) {
        if (auto host = kivDelegate()) {
            // The card goes first and the analysis follows. The row isn't reloaded on this path,
            // as the card that shows it is closing.
            host->dismissCard();
            host->analyseAsProject();
        }
        return;
    }
    reloadChecklistRow();
}

std::shared_ptr<TableViewCell> kivGeneralPageDelegate::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto d = std::dynamic_pointer_cast<kivDiagramm>(object());
    // All conditions must hold for the step cell: the object is a diagram, the row is
    // kChecklistRow and the section is the options section at its present number. Any other row is
    // built by the base class from the model.
    if (!d || d->kivType() != ObjectTypeDiagram || indexPath.row != kChecklistRow ||
        indexPath.section != sectionOfType(SectionTypeOptions))
        return kivInspectorPageDelegate::cellForRow(tableView, indexPath);
    auto cell = kivChecklistStepCell::cellForTable(tableView);
    cell->setStepDelegate(weak_from_this());
    const double width = tableView.bounds().width;
    // The cell gets its full height and is laid out before the number is set, so the content meets
    // the final size. Height and content both use checklistSafeNumber, so they can't disagree
    // about the step.
    cell->setFrame({0, 0, width, kivChecklistStepCell::cellFullHeightForNumber(checklistSafeNumber(*d), width)});
    cell->layoutIfNeeded();
    cell->setNumber(checklistSafeNumber(*d));
    return cell;
}

void kivGeneralPageDelegate::reloadChecklistRow() {
    auto* table = tableView();
    const long section = sectionOfType(SectionTypeOptions);
    // Section 0 is the type and number section, so 0 here means that the object has no options
    // section and there is no checklist row to reload.
    if (table == nullptr || section == 0) return;
    table->reloadRows({{section, kChecklistRow}}, RowAnimation::None);
}
