/*
 * Keeps undoable work as groups of callbacks on two stacks and plays a group backwards to undo or
 * redo it. Registrations gather in one open group, which a run-loop callback, the outermost end
 * call or a step itself moves onto the undo stack. While a step runs, registrations go to a
 * separate group that lands on the opposite stack, so a callback must register its own inverse for
 * the opposite step to exist. In the depth counter the event's own group is level 1 and explicit
 * groups stack above it.
 */
#include "platform/foundation/runtime/UndoManager.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/RunLoop.h"

namespace platform {

UndoManager::UndoManager() : alive_(std::make_shared<bool>(true)) {}

UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(const void* target, std::function<void()> action) {
    if (disabled_ > 0 || !action) return;
    // Returns before the redo stack is cleared, so a redo step whose callbacks register their
    // inverse keeps the redo groups still waiting.
    if (undoing_ || redoing_) {
        stepGroup_.actions.push_back(Action{target, std::move(action)});
        return;
    }
    redoStack_.clear();
    if (openDepth_ == 0) {
        if (!groupsByEvent_) {
            pushGroup(undoStack_, Group{{Action{target, std::move(action)}}, {}});
            return;
        }
        // Opening takes the depth from 0 to 2, the event's group plus an explicit one; the end
        // call then drops the explicit one and leaves 1.
        beginUndoGrouping();
        if (openDepth_ == 2) endUndoGrouping();  // leave only the event's group open
    }
    open_.actions.push_back(Action{target, std::move(action)});
}

void UndoManager::beginUndoGrouping() {
    if (undoing_ || redoing_) return;  // a step's registrations form one group anyway
    if (openDepth_ == 0 && groupsByEvent_) {
        // The event's own group: everything registered until the end of this run-loop turn.
        openDepth_ = 1;
        autoGroupOpen_ = true;
        autoGroupOutlived_ = false;
        closeAtEndOfEvent();
    }
    ++openDepth_;
}

void UndoManager::closeAtEndOfEvent() {
    // The run loop may run the callback after this manager is gone, so the weak pointer is tested
    // before any member is read.
    std::weak_ptr<bool> alive = alive_;
    RunLoop::main().atEndOfEvent([this, alive] {
        if (alive.expired() || !autoGroupOpen_) return;
        if (openDepth_ != 1) {
            // An explicit group spans events: the one that ends it closes the event's group.
            autoGroupOutlived_ = true;
            return;
        }
        openDepth_ = 0;
        closeGroup();
    });
}

void UndoManager::endUndoGrouping() {
    if (undoing_ || redoing_ || openDepth_ == 0) return;
    --openDepth_;
    if (openDepth_ == 0) {
        closeGroup();
    } else if (openDepth_ == 1 && autoGroupOpen_ && autoGroupOutlived_) {
        // Reached when a group begun in event A ends in event B: A's callback has already run and
        // left the group open, so a new one is queued to close it at the end of B.
        autoGroupOutlived_ = false;
        closeAtEndOfEvent();
    }
}

void UndoManager::closeGroup() {
    autoGroupOpen_ = false;
    autoGroupOutlived_ = false;
    Group group = std::move(open_);
    open_ = Group{};
    // A group without registrations is dropped, so an event or begin/end pair that registers
    // nothing leaves no empty undo step.
    if (!group.actions.empty()) pushGroup(undoStack_, std::move(group));
}

void UndoManager::pushGroup(std::vector<Group>& stack, Group group) {
    stack.push_back(std::move(group));
    // With levels_ at 3 and a fourth group pushed, end minus 3 leaves one group to erase, the
    // oldest at the front.
    if (levels_ > 0 && stack.size() > levels_) stack.erase(stack.begin(), stack.end() - static_cast<long>(levels_));
}

void UndoManager::setLevelsOfUndo(std::size_t levels) {
    levels_ = levels;
    for (auto* stack : {&undoStack_, &redoStack_})
        if (levels_ > 0 && stack->size() > levels_) stack->erase(stack->begin(), stack->end() - static_cast<long>(levels_));
}

void UndoManager::setActionName(const std::string& name) {
    if (undoing_ || redoing_)
        stepGroup_.name = name;
    else if (openDepth_ > 0)
        open_.name = name;
    else if (!undoStack_.empty())
        undoStack_.back().name = name;
}

std::string UndoManager::undoActionName() const {
    if (!open_.actions.empty()) return open_.name;
    return undoStack_.empty() ? std::string() : undoStack_.back().name;
}

std::string UndoManager::redoActionName() const {
    return redoStack_.empty() ? std::string() : redoStack_.back().name;
}

std::string UndoManager::undoMenuItemTitle() const {
    std::string name = undoActionName();
    return name.empty() ? "Undo" : "Undo " + name;
}

std::string UndoManager::redoMenuItemTitle() const {
    std::string name = redoActionName();
    return name.empty() ? "Redo" : "Redo " + name;
}

bool UndoManager::canUndo() const {
    return !undoStack_.empty() || !open_.actions.empty();
}

bool UndoManager::canRedo() const {
    return !redoStack_.empty();
}

void UndoManager::closeAutoGroupBeforeStep() {
    // Undo right after registering (before the loop turned) takes what was registered so far.
    if (openDepth_ > 0) {
        // Explicit groups are closed too, whatever their depth; an end call that follows finds
        // depth 0 and returns, unless a new group was opened meanwhile.
        openDepth_ = 0;
        closeGroup();
    }
}

void UndoManager::step(std::vector<Group>& from, bool undoing) {
    if (undoing_ || redoing_) return;
    closeAutoGroupBeforeStep();
    if (from.empty()) return;
    // Held locally while its callbacks run, so one that clears or trims the stacks cannot destroy
    // the function being called.
    Group group = std::move(from.back());
    from.pop_back();
    stepGroup_ = Group{{}, group.name};
    (undoing ? undoing_ : redoing_) = true;
    // The last registered runs first: A, B, C run as C, B, A, so each meets the state it was
    // recorded in.
    for (auto it = group.actions.rbegin(); it != group.actions.rend(); ++it) it->fn();
    (undoing ? undoing_ : redoing_) = false;
    Group made = std::move(stepGroup_);
    stepGroup_ = Group{};
    if (!made.actions.empty()) pushGroup(undoing ? redoStack_ : undoStack_, std::move(made));
    // Posted once the flags and stacks are settled, so an observer can ask canUndo or start
    // another step.
    NotificationCenter::defaultCenter().post(
        undoing ? kUndoManagerDidUndoChangeNotification : kUndoManagerDidRedoChangeNotification, this);
}

void UndoManager::undo() {
    step(undoStack_, true);
}

void UndoManager::redo() {
    step(redoStack_, false);
}

void UndoManager::removeAllActions() {
    undoStack_.clear();
    redoStack_.clear();
    open_ = Group{};
    openDepth_ = 0;
    autoGroupOpen_ = false;
    autoGroupOutlived_ = false;
}

void UndoManager::removeAllActions(const void* target) {
    auto strip = [target](Group& g) {
        g.actions.erase(std::remove_if(g.actions.begin(), g.actions.end(),
                                       [target](const Action& a) { return a.target == target; }),
                        g.actions.end());
    };
    strip(open_);
    for (auto* stack : {&undoStack_, &redoStack_}) {
        for (auto& g : *stack) strip(g);
        // Groups left empty are removed, otherwise an undo would use up a step that changes
        // nothing.
        stack->erase(std::remove_if(stack->begin(), stack->end(), [](const Group& g) { return g.actions.empty(); }),
                     stack->end());
    }
}

}  // namespace platform
