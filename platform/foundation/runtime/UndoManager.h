#pragma once
// Undo and redo stacks of groups of actions.
// - Grouping: with groupsByEvent (the default) the first registration opens a group that the
//   run loop closes at the end of the turn, so everything one event registers undoes together;
//   explicit begin/endUndoGrouping nest inside it (or stand alone with groupsByEvent off). An
//   explicit group still open when its event ends keeps the event's group open over the
//   following events: it closes at the end of the event whose endUndoGrouping ends it, so one
//   gesture of several events can be one step.
// - Registrations go to the undo stack, except while undoing (to the redo stack); a plain
//   registration clears the redo stack. An undo or redo step posts its notification.
// - At most levelsOfUndo groups are kept per stack (0 = no limit); the oldest is dropped.
// Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

inline constexpr const char* kUndoManagerDidUndoChangeNotification = "UndoManagerDidUndoChange";
inline constexpr const char* kUndoManagerDidRedoChangeNotification = "UndoManagerDidRedoChange";

class UndoManager {
public:
    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // `action` keeps its arguments alive (capture shared pointers); `target` is an identity for
    // removeAllActions(target).
    void registerUndo(const void* target, std::function<void()> action);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return static_cast<int>(openDepth_); }
    void setGroupsByEvent(bool groupsByEvent) { groupsByEvent_ = groupsByEvent; }
    bool groupsByEvent() const { return groupsByEvent_; }

    void setLevelsOfUndo(std::size_t levels);
    std::size_t levelsOfUndo() const { return levels_; }

    // Names the group being built (or, with none open, the group on top of the undo stack).
    void setActionName(const std::string& name);
    std::string undoActionName() const;
    std::string redoActionName() const;
    std::string undoMenuItemTitle() const;  // "Undo X", or "Undo" without a name
    std::string redoMenuItemTitle() const;  // "Redo X", or "Redo"

    // Whether the group being built holds a registration already (a step is under way).
    bool hasOpenActions() const { return !open_.actions.empty(); }

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    bool isUndoing() const { return undoing_; }
    bool isRedoing() const { return redoing_; }

    void removeAllActions();
    void removeAllActions(const void* target);

    void disableUndoRegistration() { ++disabled_; }
    void enableUndoRegistration() {
        if (disabled_ > 0) --disabled_;
    }
    bool isUndoRegistrationEnabled() const { return disabled_ == 0; }

    std::size_t undoCount() const { return undoStack_.size(); }
    std::size_t redoCount() const { return redoStack_.size(); }

private:
    struct Action {
        const void* target;
        std::function<void()> fn;
    };
    struct Group {
        std::vector<Action> actions;
        std::string name;
    };
    void closeGroup();
    // Closes the event's group at the end of the current turn, unless an explicit group is
    // still open then.
    void closeAtEndOfEvent();
    void pushGroup(std::vector<Group>& stack, Group group);
    void closeAutoGroupBeforeStep();
    void step(std::vector<Group>& from, bool undoing);

    std::vector<Group> undoStack_;
    std::vector<Group> redoStack_;
    Group open_;        // the group being built
    Group stepGroup_;   // what an undo or redo step registers, for the other stack
    std::size_t openDepth_ = 0;
    bool autoGroupOpen_ = false;
    bool autoGroupOutlived_ = false;  // the event that opened it ended while a group was open
    bool groupsByEvent_ = true;
    std::size_t levels_ = 0;
    int disabled_ = 0;
    bool undoing_ = false;
    bool redoing_ = false;
    std::shared_ptr<bool> alive_;
};

}  // namespace platform
