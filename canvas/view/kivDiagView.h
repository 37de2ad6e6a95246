#pragma once
// The canvas: one diagram shown at its own size, inside the diagram screen's zooming scroll
// view. It owns the stack of layer views that paint the diagram and what is being edited (to
// them it is their CanvasLayerHost), the edit state, the undo manager and the delayed change
// timer, and reports to the screen through kivDiagViewDelegate.
//
// Invariants: at most one of editedObject, editedLink and editedSet is the focus of editing;
// editedLinkPoint is -1 whenever no link is edited; the object views show distinct diagram
// layers. Edit state: the edit mode together with which of the three is present;
// cancelCurrentMode brings any edit back to EditModeEdit (or leaves EditModeView), and
// resetDiagramm brings the canvas to EditModeView with an empty undo history. The checked
// build verifies the edit state at the end of every touch and undo step (verifyEditState).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "canvas/editing/kivInsertDelegate.h"
#include "canvas/editing/kivUndoViewDelegate.h"
#include "canvas/layers/CanvasLayerHost.h"
#include "core/Vocabulary.h"
#include "platform/ui/views/Event.h"
#include "platform/ui/views/Touch.h"
#include "platform/ui/views/View.h"
#include "scheduling/screens/TOCHintHost.h"

class kivDiagramm;
class kivObject;
class kivLink;
struct kivLinkRoute;
class kivObjectSet;
class kivDiagViewDelegate;
class kivDiagObjectLayer;
class kivDiagEditLayer;
class kivDiagEditFrameLayer;
class kivDiagHeaderLayer;
class kivDiagFooterLayer;
class kivDiagFitControlsLayer;
class kivDiagFlashLayer;
class kivDiagEditGuidesLayer;
class kivDiagTextEditLayer;
class kivCardDelegate;
class kivTimingDelegate;
class CanvasCardHost;

namespace touchmachine {
struct Transition;
}  // namespace touchmachine
namespace platform {
class KeptBlocks;
class Timer;
class UndoManager;
}  // namespace platform
namespace platform::ui {
class PopoverController;
class ViewController;
class Button;
class BarButtonItem;
class ActionSheet;
class TextView;
}

class kivDiagView : public platform::ui::View,
                    public kivUndoViewDelegate,
                    public kivInsertDelegate,
                    public TOCHintHost,
                    public CanvasLayerHost {
public:
    // Height of the header view at the top of the canvas.
    static constexpr double kHeaderHeight = 54;
    // Size of the fit-controls panel and its distance from the drawing area's corner.
    static constexpr double kFitPanelSize = 100;
    static constexpr double kFitPanelCorner = 112;
    static constexpr int kUndoLevels = 7;
    // How the fit controls fade in and out with the edit mode.
    static constexpr double kFitFadeDuration = 0.7;

    // The canvas for the diagram, reporting to `delegate` (unowned).
    static std::shared_ptr<kivDiagView> initWithDiagramm(const std::shared_ptr<kivDiagramm>& diagramm,
                                                         kivDiagViewDelegate* delegate);
    explicit kivDiagView(const platform::Rect& frame);
    ~kivDiagView() override;

    // Shows another diagram: closes what is shown over the canvas, ends the edit, clears the
    // undo history. Nothing for a null diagram.
    void resetDiagramm(const std::shared_ptr<kivDiagramm>& diagramm);
    // Re-reads the diagram's rectangle and lays everything out again.
    void resetDiagrammFrame() override;
    void setupFooter();

    // ---- redraw paths ----
    // The object view and the other visible object views.
    void updateObjectsLayers();
    void update();
    // After a style change: the paper colour, the fit controls, then update.
    void fullUpdate();
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

    // ---- changes reported by cards and pages ----
    void objectChanged();
    // Coalesces a burst of changes into one objectChanged `seconds` after the last.
    void objectChangedWithDelay(double seconds);
    void stopObjectChangedTimer();

    // ---- edit state ----
    void fitEditLayers();
    void cancelCurrentMode() { cancelCurrentModeInUndo(false); }
    void cancelCurrentModeInUndo(bool inUndo);
    // Snaps the object to the grid and tidies the ends of its links, when a gesture moved or
    // resized it since it was last snapped or it lies off the grid; an object left where it
    // was keeps the routes of its links as they are.
    void settleObject(const std::shared_ptr<kivObject>& obj);
    bool isObjectInEdit(const kivObject* obj) const override;
    bool isLinkInEdit(const kivLink* link) const override;
    // What breaks the edit state's invariants (above) between gestures, empty when nothing:
    // the mode's focus present, the gesture's undo step closed, a text mode only with its
    // editor open, and what is edited on the diagram shown (looked for on a diagram cheap to
    // walk).
    std::string verifyEditState() const;
    // The checked build's check of the edit state and of the diagram at the end of a touch and
    // of an undo step (platform/foundation/runtime/Invariant.h).
    void checkAtRest() const;
    void stopTouchTimer();
    void touchTimerFire();
    void stopTextEditing();
    // NO: the screen stops scrolling for the edit; YES: it may scroll again.
    void setScrollEnabled(bool enabled);
    // Sent by the screen when its scroll view scrolls.
    void viewDidScrolled();
    void showCorner() override;
    void analyseAsProject();
    void showDiagrammFor(const std::shared_ptr<kivObject>& obj);
    // The edited object (what the card shows).
    std::shared_ptr<kivObject> object() const { return editedObject_; }
    bool canBecomeFirstResponder() const override { return true; }

    // ---- mode switches and the mode display (kivDiagView_commands.cpp) ----
    void newObject();
    void newLink();
    void edit();
    void view();
    void deleteMode();
    // Shows or hides the fit controls for the mode.
    void editModeChanged();

    // ---- drill-down (kivDiagView_drill.cpp) ----
    void drillDown();
    // Opens version `version` of the edited folder, or of the folder holding the diagram.
    void drillDownVersion(int64_t version);
    void rollUp();
    // Where a new object made to stand for a set of that rectangle goes.
    static platform::Rect rectForDrillTarget(const platform::Rect& setRect);
    // Moves the selection (or the edited object) into the target's drill-down; YES when
    // something moved.
    bool dragAndDrillTo(const std::shared_ptr<kivObject>& target);
    // The edit menu's "Drill": the selection goes into a new object made for it.
    void drillSet();

    // ---- touches (kivDiagView_touches.cpp) ----
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

    // ---- undo (kivDiagView_undo.cpp) ----
    // Every edit registers restore operations whose targets are this canvas; each restore
    // operation first registers its own inverse, so one set serves undo and redo.
    bool isUndoRedoActive();
    // Sends isUndoRedoActive to the delegate.
    void sendUndoState();
    // The set's first move of a gesture by (dx, dy), recording the rectangles of the
    // selection's members and the routes of their links as the move finds them.
    void startMoveSelection(double dx, double dy);
    // The step "editing object": the object's rectangle and its links' routes as they are
    // now (selecting it records this). The step "editing link": the link's route.
    void recordEditingObject(const std::shared_ptr<kivObject>& obj);
    void recordEditingLink(const std::shared_ptr<kivLink>& link);
    // The same for the edited object or link, once per gesture, before its first change: a
    // later gesture on what is selected already is a step of its own.
    void recordObjectEdit();
    void recordLinkEdit();
    // The moves and the release of a gesture in an edit mode are one undo step (a drag and
    // the drag-and-drill its release makes undo together); what its press selected is a step
    // of its own, as every selection is. Begun at the gesture's first move.
    void beginGestureStep();
    void endGestureStep();
    // A card page added a link / is about to delete one.
    void linkDidAdded(const std::shared_ptr<kivLink>& link);
    void linkWillDeleted(const std::shared_ptr<kivLink>& link);
    // The restore operations.
    void undoRestoreObject(const std::shared_ptr<kivObject>& obj, const platform::Rect& r);
    void undoRestoreLink(const std::shared_ptr<kivLink>& link, const kivLinkRoute& saved);
    // Objects' rectangles and the routes of every link at them, kept as one record (a
    // selection's move): put back in one operation, whose inverse keeps the same objects and
    // links as they are when it runs.
    struct Places;
    // The records a Places holds; the records of moves of one selection share them.
    struct MovedRecords;
    void undoRestorePlaces(const std::shared_ptr<const Places>& saved);
    // Where Places records take their memory from (made at the first).
    const std::shared_ptr<platform::KeptBlocks>& placesMemory();
    // Asks for a record of a move of every member and link of the diagram, filled and dropped
    // once the main loop is idle: its memory then waits in placesMemory() for the first drag of
    // all, which finds its pages in place (a large diagram's record is tens of megabytes). Only
    // for a diagram large enough that the record's blocks are kept: a small one holds nothing.
    void prepareMoveRecord();
    // Asks for the formatters of the dates objects show to be made once the main loop is idle,
    // once a process: the first frame that shows a date would make them (the locale's data read
    // by ICU).
    static void prepareDateTexts();
    // Keeps dragHome_ at the first move of a gesture; registers putting it back (a drill).
    void keepDragHome();
    void registerUndoDragHome();
    void undoRestoreSelection(const std::shared_ptr<kivObjectSet>& set, const platform::Rect& r);
    void undoAddObject(const std::shared_ptr<kivObject>& obj);
    // undoAddObject for each of the objects, their deletion done in one pass over the diagram.
    void undoAddObjects(const std::vector<std::shared_ptr<kivObject>>& objects);
    void undoDeleteObject(const std::shared_ptr<kivObject>& obj);
    void undoAddLink(const std::shared_ptr<kivLink>& link);
    void undoDeleteLink(const std::shared_ptr<kivLink>& link);
    void undoDragAndDrill();
    // The objects whose list numbers an edit shifted, with their numbers before: adding objects
    // may shift them, and undo puts them back (redo shifts them again).
    using ListOrders = std::vector<std::pair<std::shared_ptr<kivObject>, int64_t>>;
    void registerUndoListOrders(const ListOrders& numbers);
    void undoRestoreListOrders(const ListOrders& numbers);
    // Undo of what a drag-and-drill did inside an existing target (kivDiagView_drill.cpp): the
    // copies it put into the target's drill-down leave it (the members they pushed along get
    // their list numbers back) and come back on redo; a drill-down made for the move goes and
    // comes back. Each finds the drill-down through the target when it runs.
    void registerUndoAddCopies(const std::shared_ptr<kivObject>& target, const std::vector<std::shared_ptr<kivObject>>& copies,
                               const ListOrders& numbers);
    void undoAddCopies(const std::shared_ptr<kivObject>& target, const std::vector<std::shared_ptr<kivObject>>& copies,
                       const ListOrders& numbers);
    void undoDeleteCopies(const std::shared_ptr<kivObject>& target, const std::vector<std::shared_ptr<kivObject>>& copies,
                          const std::vector<std::shared_ptr<kivLink>>& links, const ListOrders& numbers);
    // (`preview`: whether the target shows a preview without, and with, the drill-down.)
    void registerUndoAddDrillDown(const std::shared_ptr<kivObject>& target, bool preview);
    void undoAddDrillDown(const std::shared_ptr<kivObject>& target, bool preview);
    void undoDeleteDrillDown(const std::shared_ptr<kivObject>& target, const std::shared_ptr<kivDiagramm>& inner, bool preview);
    // Registers a restore operation as the undo of what was just done, without running it.
    void registerUndoAddObject(const std::shared_ptr<kivObject>& obj);
    void registerUndoAddObjects(const std::vector<std::shared_ptr<kivObject>>& objects);
    void registerUndoDeleteLink(const std::shared_ptr<kivLink>& link);
    void registerUndoAddLink(const std::shared_ptr<kivLink>& link);
    // Names the step being recorded by a localisation key.
    void setUndoActionName(const char* key);
    // After an undo or redo step of this canvas's manager.
    void undoManagerDidUndo();
    void undoManagerDidRedo();
    void showUndoMenu(const std::shared_ptr<platform::ui::BarButtonItem>& item);
    void dismissUndoMenu() override;
    const std::vector<std::shared_ptr<kivObject>>& undoObjects() const { return undoObjects_; }

    // ---- edit commands and the clipboard (kivDiagView_commands.cpp) ----
    bool canPerformAction(const std::string& action) const override;
    void performAction(const std::string& action) override;
    void copy();
    void cut();
    // Deletes the edited link, else the edited object, else the selection.
    void deleteSelected();
    void paste();
    void card();
    // Makes every object of the active layer the selection (edit modes only).
    void selectAll();
    // Plain text pasted: the add-from-text sheet opens with it at the anchor point.
    void showInsertSheet(const std::string& text);

    // Deletion by touch (kivDiagView_deletion.cpp): offers the confirmation sheet for what
    // is selected; YES when it was offered.
    bool deleteAction();
    // The sheet's answer: its destructive button deletes, its cancel button releases the
    // candidate; other indexes do nothing.
    void actionSheetClickedButtonAtIndex(int index);
    // The sheet now open (nothing when none) and the rectangle it points at.
    const std::shared_ptr<platform::ui::ActionSheet>& deleteSheet() const { return deleteSheet_; }
    const platform::Rect& deleteSheetAnchor() const { return deleteSheetAnchor_; }
    // ---- selection (kivDiagView_selection.cpp) ----
    void startEditObject(const std::shared_ptr<kivObject>& obj);
    // Drops a selection set, mode 4, then startEditObject; nothing for nil.
    void selectObject(const std::shared_ptr<kivObject>& obj);
    // Makes the set the selection; nothing for nil. A selection change is recorded only as part
    // of a step that changes something (undo of a paste deselects, of a drill selects again).
    void setSelection(const std::shared_ptr<kivObjectSet>& set);
    void highliteObject(const std::shared_ptr<kivObject>& obj);
    void dragNewObjectOn(const platform::Point& p);
    bool addNewObjectOfType(int32_t type, const platform::Point& p);
    void cancelDragNewObject();
    void removeSelection();
    // Makes the link the edited one (mode 8; its route is recorded at its first change); nil: mode 1.
    void startEditLink(const std::shared_ptr<kivLink>& link);
    // A rubber band from the point: a new empty set, mode 11, its corner handle active.
    void startSelection(const platform::Point& p);
    // The edit menu's "New object" on an empty selection frame: the card offers the type.
    void newObjectFromSet();
    // Where a quick link's new target would go; the zero rectangle when nowhere.
    platform::Rect rectForQLinkObject() override;
    // Objects from the add-from-text sheet land at the anchor point and are selected.
    void insertSet(const std::shared_ptr<kivObjectSet>& set) override;
    void dismisInsertController() override;
    // The rectangle of a new object dropped at `p`.
    static platform::Rect newObjectRectAt(const platform::Point& p);
    // ---- cards and timing popovers (kivDiagView_cards.cpp) ----
    // What the card and the timing hosts are given as their delegate (owned by the canvas).
    std::weak_ptr<kivCardDelegate> cardHost();
    std::weak_ptr<kivTimingDelegate> timingHost();
    void openObject();
    // Stages: 0 first page, 1 timing, 2 decision options, 3 time estimate, 4 checklist.
    void openObjectStage(int32_t stage);
    // The card's form button: the card again, as a form sheet (tablet, popover shown only).
    void needModalCard(bool editing, int32_t stage);
    bool isModalCard() const { return isModalCard_; }
    void dismissCard();
    // The card's type picker chose the type of the new object in editRect.
    void selectedObjectType(int32_t type);
    void transformObjectType(int32_t type);
    // A tap on the edited object's timing strip.
    void openTiming(const platform::Point& p);
    void updateTiming();
    void dismissTiming();
    void showTimingDetail();
    void showChecklist();
    // A tap outside a popover the canvas presents: forgotten, and the card closes.
    void popoverControllerDidDismissPopover(platform::ui::PopoverController& popover);
    // ---- in-place text (kivDiagView_text.cpp) ----
    // The text editor's text goes into the edited object's name (TextModeName) or description
    // (TextModeDescription); an empty text stores none. The object is marked for saving.
    void textViewDidChange(platform::ui::TextView& textView) override;
    void setTextMode(int32_t mode) override { textMode_ = mode; }
    // The editor closed: when the text differs from `original`, one undo step puts it back.
    void textEditingEnded(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& original) override;
    // ---- diagram layers (kivDiagView_layers.cpp) ----
    // Duration of the sheets' slide for each layer passed.
    static constexpr double kLayerSlideDuration = 0.3;
    // Resting offsets (in layerOffset steps) and alphas of the neighbouring layers' views.
    static constexpr double kOverLayerAlpha = 0.07;
    static constexpr double kSubLayerAlpha = 0.3;
    static constexpr double kSub2LayerAlpha = 0.1;
    void layersDidChanged(bool animated);
    void layersDidChanged() { layersDidChanged(true); }
    // The first object view that shows the layer, or nil.
    kivDiagObjectLayer* layerViewForLayer(int64_t layer) const;
    // The object at the point in a neighbouring diagram layer, whose layer becomes active.
    std::shared_ptr<kivObject> shiftLayerToObjectAt(const platform::Point& p);
    // ---- project-analysis marks (kivDiagView_toc.cpp) ----
    // Button tags of the marks: missing estimate, buffer in a link, buffer after an object.
    static constexpr int kTOCWarnETTag = 772;
    static constexpr int kTOCWarnLinkBuffTag = 773;
    static constexpr int kTOCWarnBuffTag = 774;
    static constexpr double kTOCButtonSize = 50;
    void setupTOCButtons();
    void clearTOCButtons();
    void showTOCButtons(bool show);
    void adjustTOCButtons();
    void adjustTOCButtonForObject(platform::ui::Button& button, const kivObject& obj);
    void adjustTOCButtonForLink(platform::ui::Button& button, const kivLink& link);
    void removeTOCButton(const platform::ui::Button* button);
    void removeTOCButtonForObject(const std::shared_ptr<kivObject>& obj);
    void removeTOCButtonForObject(const HintedElement& element) override;
    void doTOCWarnET(platform::ui::Button& button);
    void openTOCWarnBuff(platform::ui::Button& button);
    void dismissHint() override;
    void updateTOCState();
    void gloabalAnimationWillStart();
    void gloabalAnimationDidEnd();
    const std::vector<std::shared_ptr<platform::ui::Button>>& tocButtons() const { return tocButtons_; }
    const std::vector<HintedElement>& tocButtonObjects() const { return tocButtonObjects_; }

    // ---- properties ----
    const std::shared_ptr<kivDiagramm>& diagramm() const override { return diagramm_; }
    kivDiagViewDelegate* delegate() const { return delegate_; }
    void setDelegate(kivDiagViewDelegate* d) { delegate_ = d; }
    int32_t editMode() const override { return editMode_; }
    const std::shared_ptr<kivObject>& editedObject() const override { return editedObject_; }
    const std::shared_ptr<kivLink>& editedLink() const override { return editedLink_; }
    const std::shared_ptr<kivObjectSet>& editedSet() const override { return editedSet_; }
    int64_t editedLinkPoint() const override { return editedLinkPoint_; }
    const platform::Rect& editRect() const override { return editRect_; }
    void setEditRect(const platform::Rect& r) { editRect_ = r; }
    platform::Point ancorPoint() const override { return ancorPoint_; }
    // Where the last touch began (pasted objects land there).
    void setAncorPoint(const platform::Point& p) { ancorPoint_ = p; }
    platform::Point previousLocation() const override { return previousLocation_; }
    platform::Size moveOffset() const override { return moveOffset_; }
    bool isDragSignificant() const override { return isDragSignificant_; }
    bool isDrawEdited() const { return isDrawEdited_; }
    bool isRectDrag() const override { return isRectDrag_; }
    bool isSelectionTouch() const { return isSelectionTouch_; }
    bool isOrderDrag() const override { return isOrderDrag_; }
    bool isNewOrder() const override { return isNewOrder_; }
    // When startEditObject last selected another object (clock seconds).
    std::optional<double> objectSelectTime() const { return objectSelectTime_; }
    std::shared_ptr<kivObject> pointedObject() const override { return pointedObject_.lock(); }
    // A touch start held back by the touch delay.
    bool isTouchDelayed() const { return delayedEvent_ != nullptr; }
    bool isHeaderTouch() const { return isHeaderTouch_; }
    int32_t textMode() const override { return textMode_; }
    int32_t activeMarker() const override { return activeMarker_; }
    platform::UndoManager* undoManager() override { return undoManager_.get(); }
    const std::shared_ptr<platform::ui::PopoverController>& presentPopover() const { return presentPopover_; }
    const std::shared_ptr<platform::Timer>& objectChangeTimer() const { return objectChangeTimer_; }
    const std::shared_ptr<platform::Timer>& touchTimer() const { return touchTimer_; }

    const std::shared_ptr<kivDiagObjectLayer>& objectLayer() const { return objectLayer_; }
    const std::shared_ptr<kivDiagObjectLayer>& objectSubLayer() const { return objectSubLayer_; }
    const std::shared_ptr<kivDiagObjectLayer>& objectSub2Layer() const { return objectSub2Layer_; }
    const std::shared_ptr<kivDiagObjectLayer>& objectOverLayer() const { return objectOverLayer_; }
    const std::shared_ptr<kivDiagEditLayer>& editLayer() const override { return editLayer_; }
    const std::shared_ptr<kivDiagEditFrameLayer>& editFrameLayer() const { return editFrameLayer_; }
    const std::shared_ptr<kivDiagHeaderLayer>& headerLayer() const { return headerLayer_; }
    const std::shared_ptr<kivDiagFooterLayer>& footerLayer() const { return footerLayer_; }
    const std::shared_ptr<kivDiagFitControlsLayer>& fitLayer() const { return fitLayer_; }
    const std::shared_ptr<kivDiagFlashLayer>& flashLayer() const { return flashLayer_; }
    const std::shared_ptr<kivDiagEditGuidesLayer>& guidesLayer() const { return guidesLayer_; }
    const std::shared_ptr<kivDiagTextEditLayer>& textLayer() const { return textLayer_; }

private:
    void build(const std::shared_ptr<kivDiagramm>& diagramm, kivDiagViewDelegate* delegate);
    // Closes the popover shown (animated) and forgets it.
    void closePresentPopover();
    // Shows `content` in a new popover (the old one closed first) pointing at `anchor`.
    void presentInPopover(const std::shared_ptr<platform::ui::ViewController>& content, const platform::Size& size,
                          const platform::Rect& anchor, unsigned arrows);
    // A card made for the stage, presented by the screen as a 500 x 600 form sheet.
    void presentModalCard(bool editing, int32_t stage);
    // A layer view for `layer` at `frame` and `alpha`, told its layer.
    std::shared_ptr<kivDiagObjectLayer> makeLayerView(int64_t layer, const platform::Rect& frame, double alpha);
    // The steps of layersDidChanged (kivDiagView_layers.cpp); `b` the bounds, `d` the layer
    // offset. The four sheets: over, object view, sub and second sub.
    struct LayerSheets {
        std::shared_ptr<kivDiagObjectLayer> over, object, sub, sub2;
    };
    void placeLayersAtRest(int64_t active, int64_t count, const platform::Rect& b, double d);
    void slideLayers(int64_t active, int64_t previous, int64_t count, const platform::Rect& b, double d);
    // The sheets after a slide from `previous`, reusing the old ones that show a layer still
    // shown; `s` is how far the sheets move.
    LayerSheets sheetsForSlide(const LayerSheets& old, int64_t active, int64_t previous, int64_t count, double s,
                               const platform::Rect& b, double d, bool& reusedObject);
    void animateSlide(int64_t steps, std::vector<std::pair<std::shared_ptr<kivDiagObjectLayer>, double>> apart,
                      const platform::Rect& b, double d);
    std::shared_ptr<platform::ui::Button> makeTOCButton(int tag, const HintedElement& item);
    void setEditMode(int32_t mode) { editMode_ = mode; }
    // The object a drag now over it would go into (none: no drop): the edit frame shows the
    // drop state and marks the object, which is the pointed object meanwhile.
    void setDropTarget(const std::shared_ptr<kivObject>& target);
    // After an undo step changed what the target holds: its drill-down's status and its own
    // state evaluated again, the target checked once the step is over.
    void drillTargetChanged(const std::shared_ptr<kivObject>& target, const std::shared_ptr<kivDiagramm>& inner);
    // Every object view that is there.
    std::vector<kivDiagObjectLayer*> objectViews() const;
    // ---- the touch machine's parts (kivDiagView_touches.cpp) ----
    void viewModeBegan(platform::Point p);
    void viewModeMoved(platform::Point p);
    void viewModeEnded(platform::Point p);
    // The list-order badge at the point (editable diagram, no set, orders shown), else nil.
    std::shared_ptr<kivObject> orderBadgeAt(platform::Point p);
    void startOrderDrag(const std::shared_ptr<kivObject>& obj, platform::Point p);
    void moveOrderDrag(platform::Point p);
    void endOrderDrag(platform::Point p);
    // A press in an edit mode, classified and run through the table (`menuVisible`: the edit
    // menu still shows, so the press is no tap on the selection).
    void editModeBegan(platform::Point p, bool menuVisible);
    // Its steps: what the press lands on (the set's handles or inside, the object's handles,
    // else what lies under the finger), then the action of the table's row for it.
    struct PressTarget;
    void pressOnSet(platform::Point p, PressTarget& hit);
    void pressOnObjectHandles(platform::Point p, bool menuVisible, PressTarget& hit);
    void pressUnderFinger(platform::Point p, PressTarget& hit);
    void startPressAction(const touchmachine::Transition& row, platform::Point p, bool menuVisible,
                          const PressTarget& hit);
    void objectMoved(platform::Point p, platform::Point q);
    // The finger moved from q to p over the selection: it drags the set (recording the move's
    // undo step at the first accepted move) or resizes its frame.
    void selectionTouchMoved(platform::Point p, platform::Point q);
    void editModeEnded(platform::Point p);
    // mode 9: the link or object under the finger becomes the candidate.
    void pickDeleteCandidate(const std::shared_ptr<kivLink>& link, const std::shared_ptr<kivObject>& obj);
    // The edit menu with these custom items, aimed at `rect`.
    void showEditMenu(std::vector<std::pair<std::string, std::string>> items, const platform::Rect& rect);
    // The edit menu shown for what was selected goes when that goes (kivDiagView_commands.cpp).
    void hideEditMenu();
    void holdTouches(const platform::ui::TouchSet& touches, const platform::ui::Event& event);
    void dropHeldTouches();

    // ---- drawing and editing links by touch (kivDiagView_links.cpp) ----
    // Mode 8: the press on the edited link's alternatives, route points or segments; the
    // link it hit, or nil.
    std::shared_ptr<kivLink> linkEditPress(platform::Point p);
    // A press, move and release in the link modes 6, 7, 8 and 14.
    void linkPress(platform::Point p, const std::shared_ptr<kivObject>& touched);
    void linkMoved(platform::Point p);
    void linkReleased(platform::Point p);
    void quickLinkMoved(platform::Point p);
    void quickLinkReleased(platform::Point p);
    void resetLinkPortAlternatives();

    std::shared_ptr<kivDiagramm> diagramm_;
    std::shared_ptr<kivObject> editedObject_;
    std::weak_ptr<kivObject> pointedObject_;
    std::shared_ptr<kivLink> editedLink_;
    int64_t editedLinkPoint_ = -1;
    std::shared_ptr<kivObjectSet> editedSet_;
    kivDiagViewDelegate* delegate_ = nullptr;  // unretained: the screen owns the canvas
    std::shared_ptr<kivDiagObjectLayer> objectLayer_, objectSubLayer_, objectSub2Layer_, objectOverLayer_;
    platform::Rect editRect_;
    std::shared_ptr<kivDiagEditLayer> editLayer_;
    std::shared_ptr<kivDiagEditFrameLayer> editFrameLayer_;
    std::shared_ptr<kivDiagHeaderLayer> headerLayer_;
    std::shared_ptr<kivDiagFooterLayer> footerLayer_;
    std::shared_ptr<kivDiagFitControlsLayer> fitLayer_;
    std::shared_ptr<kivDiagFlashLayer> flashLayer_;
    std::shared_ptr<kivDiagEditGuidesLayer> guidesLayer_;
    int32_t textMode_ = TextModeNone;
    std::shared_ptr<kivDiagTextEditLayer> textLayer_;
    int32_t editMode_ = EditModeView;
    platform::Point ancorPoint_;
    platform::Point previousLocation_;
    platform::Size moveOffset_;
    bool isPointDrag_ = false;
    bool isHeaderTouch_ = false;
    bool isSelectionTouch_ = false;
    bool isDrawEdited_ = false;
    bool isLayerShiftTouch_ = false;
    bool isDragSignificant_ = false;
    bool isRectDrag_ = false;
    bool isOrderDrag_ = false;
    bool isNewOrder_ = false;
    // The edited object's geometry (by this gesture or the selection its press made), the
    // edited link's route (changed in this gesture) or the selection's rectangles are recorded
    // for undo already.
    bool isObjectEditRecorded_ = false;
    bool isLinkEditRecorded_ = false;
    bool isSetMoveRecorded_ = false;
    // Where the edited object and its links' routes were when this gesture first moved it: a
    // drag-and-drill made by its release puts them back on undo, also when the move itself
    // is covered by the selection's step.
    std::shared_ptr<const Places> dragHome_;
    // Those of the selection's last recorded move, while a step holds them.
    std::weak_ptr<const MovedRecords> lastMovedRecords_;
    // The memory of the Places records: a step dropped gives its blocks to the next record, so
    // the first move of a large selection's drag is not spent faulting in fresh pages.
    std::shared_ptr<platform::KeptBlocks> placesMemory_;
    // The object a gesture moved or resized that no snap has settled yet (a cancelled drag
    // leaves it so).
    std::weak_ptr<kivObject> unsettledObject_;
    // The gesture's undo group is open (beginGestureStep without its end yet).
    bool isGestureStepOpen_ = false;
    std::optional<double> objectSelectTime_;
    platform::ui::TouchSet delayedTouches_;
    std::unique_ptr<platform::ui::Event> delayedEvent_;
    std::shared_ptr<platform::ui::ActionSheet> deleteSheet_;
    platform::Rect deleteSheetAnchor_;
    int32_t activeMarker_ = 0;
    std::shared_ptr<platform::ui::PopoverController> presentPopover_;
    bool isModalCard_ = false;
    std::shared_ptr<CanvasCardHost> cardHost_;
    std::vector<std::shared_ptr<platform::ui::Button>> tocButtons_;
    std::vector<HintedElement> tocButtonObjects_;
    std::unique_ptr<platform::UndoManager> undoManager_;
    std::vector<std::shared_ptr<kivObject>> undoObjects_;
    // Links put back by the current step; their targets are checked again after it.
    std::vector<std::shared_ptr<kivLink>> undoLinks_;
    std::shared_ptr<platform::Timer> touchTimer_;
    std::shared_ptr<platform::Timer> objectChangeTimer_;
};
