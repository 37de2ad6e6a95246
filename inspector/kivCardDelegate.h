#pragma once
// The host of an object card (the diagram view, the Gantt screen). Every page of the card -
// the inspector, its pages, the detail cards pushed over it - talks to the host only through
// this protocol and keeps it as a non-owning reference (`kivDelegate`): the host outlives
// the card, decides how the card is shown (popover, form sheet, full screen), which object
// it edits, and how the rest of its screen follows a change.
//
// The pages never ask the host anything once and keep it: `object` and `diagramm` are read
// again on every call, so the host may switch or replace its object while the card is open.
#include <cstdint>
#include <memory>

class kivObject;
class kivDiagramm;
class kivLink;
class kivTiming;
namespace platform {
class UndoManager;
}

class kivCardDelegate {
public:
    virtual ~kivCardDelegate() = default;

    // The object the card edits; none: the card is to create a new object.
    virtual std::shared_ptr<kivObject> object() = 0;
    // The diagram that holds the object (or the shown diagram when there is no object).
    virtual std::shared_ptr<kivDiagramm> diagramm() = 0;
    // Closes the card (popover or modal) and ends the host's editing of the object.
    virtual void dismissCard() = 0;
    // Tablet, while the card is in a popover: close it and present a new card made with
    // these, modally as a form sheet. Otherwise nothing.
    virtual void needModalCard(bool editing, int32_t stage) = 0;
    // The card is presented modally or full screen (not in a popover).
    virtual bool isModalCard() = 0;
    // From the type card of a card without object: make an object of the type, add it to the
    // diagram and edit it; close the card when no object can be made for the code.
    virtual void selectedObjectType(int32_t type) = 0;
    // Replace the edited object by its transformation to the type, close the card, redraw.
    virtual void transformObjectType(int32_t type) = 0;
    // Bring everything that shows the object (and the diagram's progress) up to date.
    virtual void objectChanged() = 0;
    // objectChanged once `seconds` have passed; a call while one is pending moves it to now
    // plus the new delay (one pending update, never repeating).
    virtual void objectChangedWithDelay(double seconds) = 0;
    virtual void drillDown() = 0;
    virtual void drillDownVersion(int64_t version) = 0;
    virtual void rollUp() = 0;
    // Show the diagram that holds the object.
    virtual void showDiagrammFor(const std::shared_ptr<kivObject>& obj) = 0;
    // Refresh the host's whole view.
    virtual void update() = 0;
    // A card page has just created the link (for undo and drawing).
    virtual void linkDidAdded(const std::shared_ptr<kivLink>& link) = 0;
    // A card page is about to delete the link (for drawing; see undoManager for its undo).
    virtual void linkWillDeleted(const std::shared_ptr<kivLink>& link) = 0;
    virtual void analyseAsProject() = 0;
    virtual void layersDidChanged() = 0;

    // ---- optional ----
    // The timing record the timing card shows; none: the object's own in the current mode.
    virtual std::shared_ptr<kivTiming> timing() { return nullptr; }
    // Where card pages register the inverse of the model changes they make themselves (a
    // deleted link comes back on undo). A host that answers one gets the inverse registered
    // there, right after linkWillDeleted, and must not register the same step again; none:
    // the change is not undoable from the card (the Gantt screen's cards).
    virtual platform::UndoManager* undoManager() { return nullptr; }
};
