/*
 * Runs the state machine that concrete recognizers drive. They call setState, which checks that
 * the move is legal and, for a first recognition, consults shouldBegin and the requirements; the
 * move is then refused, held in pending_ or passed to applyState. applyState commits the state,
 * tells the window and the dependents, runs the actions and arranges the reset. Requirements and
 * dependents are two sides of one link: a dependent's held move is released or dropped when the
 * other recognizer fails or recognizes.
 */
#include "platform/ui/gestures/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {
namespace {

// Failed can be reached only from Possible and Cancelled only once begun, so callers pick between
// them by state. Changed to Changed is legal, which lets each move run the actions. Terminal
// states have no way out here; resetIfFinished and detachFromView write state_ directly.
bool legal(GestureState from, GestureState to) {
    switch (from) {
        case GestureState::Possible:
            return to == GestureState::Began || to == GestureState::Ended || to == GestureState::Failed;
        case GestureState::Began:
        case GestureState::Changed:
            return to == GestureState::Changed || to == GestureState::Ended || to == GestureState::Cancelled;
        default:
            return false;
    }
}

bool terminal(GestureState s) {
    return s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed;
}

bool recognizing(GestureState s) {
    return s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended;
}

}  // namespace

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addAction(Action action, const void* owner) {
    // An empty function is dropped, since calling it in applyState would throw.
    if (action) actions_.emplace_back(std::move(action), owner);
}

void GestureRecognizer::removeActions(const void* owner) {
    std::erase_if(actions_, [owner](const auto& a) { return a.second == owner; });
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    if (!enabled) {
        // A recognizer that is Possible and tracks no touches has nothing to stop and keeps its
        // state.
        if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Cancelled);
        else if (state_ == GestureState::Possible && !touches_.empty()) setState(GestureState::Failed);
    }
    enabled_ = enabled;
}

void GestureRecognizer::requireToFail(const std::shared_ptr<GestureRecognizer>& other) {
    if (!other || other.get() == this) return;
    // Both directions are weak, so linked recognizers do not keep each other alive.
    requirements_.push_back(other);
    other->dependents_.push_back(weak_from_this());
}

void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
    if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Cancelled);
    else if (state_ == GestureState::Possible) setState(GestureState::Failed);
}

bool GestureRecognizer::waitsForRequirement() const {
    for (const auto& weak : requirements_) {
        auto other = weak.lock();
        // A requirement blocks only while it is attached, undecided and tracking touches; an idle
        // one would otherwise hold this recognizer back for good.
        if (other && other->view_ != nullptr && other->state_ == GestureState::Possible && !other->touches_.empty())
            return true;
    }
    return false;
}

void GestureRecognizer::setState(GestureState next) {
    if (!legal(state_, next)) return;
    if (state_ == GestureState::Possible && next == GestureState::Failed) pending_ = GestureState::Possible;
    if (state_ == GestureState::Possible && (next == GestureState::Began || next == GestureState::Ended)) {
        // May be asked more than once per gesture: while a move is held the state stays Possible,
        // and a further setState comes through here again.
        if (shouldBegin && !shouldBegin(*this)) {
            applyState(GestureState::Failed);
            return;
        }
        for (const auto& weak : requirements_) {
            auto other = weak.lock();
            // The requirement has already won, so waiting for it to fail would be pointless.
            if (other && recognizing(other->state_)) {
                applyState(GestureState::Failed);
                return;
            }
        }
        if (waitsForRequirement()) {
            // state_ stays Possible; requirementFailed applies the held move later.
            pending_ = next;
            return;
        }
    }
    applyState(next);
}

void GestureRecognizer::applyState(GestureState next) {
    // Holds a reference for the whole call, because an action may release the last outside one.
    std::shared_ptr<GestureRecognizer> keep = weak_from_this().lock();
    GestureState old = state_;
    // Set before any callback, since dependents and the window may look at it: waitsForRequirement
    // must no longer see Possible here.
    state_ = next;
    pending_ = GestureState::Possible;
    Window* window = view_ != nullptr ? view_->window() : nullptr;
    bool recognized = old == GestureState::Possible && (next == GestureState::Began || next == GestureState::Ended);
    if (recognized) {
        if (window != nullptr) window->recognizerRecognized(*this);
        // Loops over a copy, so callbacks may alter the list.
        for (auto& weak : std::vector<std::weak_ptr<GestureRecognizer>>(dependents_))
            if (auto dep = weak.lock()) dep->requirementRecognized();
    }
    if (next == GestureState::Failed) {
        if (window != nullptr) window->recognizerFailed(*this);
        for (auto& weak : std::vector<std::weak_ptr<GestureRecognizer>>(dependents_))
            if (auto dep = weak.lock()) dep->requirementFailed();
    }
    if (next != GestureState::Failed) {
        // Copied so that an action can add or remove actions; one removed during the loop still
        // runs this time.
        auto actions = actions_;
        for (auto& [action, owner] : actions) action(*this);
    }
    if (terminal(next)) {
        if (window != nullptr) window->scheduleRecognizerReset();
        else resetIfFinished();
    }
}

void GestureRecognizer::requirementFailed() {
    // With two requirements, the first failure returns here while the second is undecided, and the
    // second failure releases the move. It goes straight to applyState, so shouldBegin is not
    // asked again.
    if (state_ != GestureState::Possible || pending_ == GestureState::Possible || waitsForRequirement()) return;
    GestureState held = pending_;
    applyState(held);
}

void GestureRecognizer::requirementRecognized() {
    // One with neither a held move nor touches is not part of this gesture and stays ready for the
    // next.
    if (state_ == GestureState::Possible && (pending_ != GestureState::Possible || !touches_.empty()))
        applyState(GestureState::Failed);
}

void GestureRecognizer::track(const std::shared_ptr<Touch>& touch) {
    if (!isTracking(touch.get())) touches_.push_back(touch);
}

bool GestureRecognizer::isTracking(const Touch* touch) const {
    return std::any_of(touches_.begin(), touches_.end(), [touch](const auto& t) { return t.get() == touch; });
}

bool GestureRecognizer::hasActiveTouches() const {
    return std::any_of(touches_.begin(), touches_.end(), [](const auto& t) { return t->isActive(); });
}

void GestureRecognizer::resetIfFinished() {
    // With a finger still down the terminal state persists, and a later call has to finish the
    // reset.
    if (!terminal(state_) || hasActiveTouches()) return;
    touches_.clear();
    state_ = GestureState::Possible;
    pending_ = GestureState::Possible;
    reset();
}

void GestureRecognizer::detachFromView() {
    // Unlike disabling, detaching runs no actions and tells neither the window nor dependents.
    view_ = nullptr;
    touches_.clear();
    state_ = GestureState::Possible;
    pending_ = GestureState::Possible;
    reset();
}

std::vector<std::shared_ptr<Touch>> GestureRecognizer::activeTouches() const {
    std::vector<std::shared_ptr<Touch>> out;
    for (const auto& t : touches_)
        if (t->isActive()) out.push_back(t);
    return out;
}

Point GestureRecognizer::centroid() const {
    auto pool = activeTouches();
    if (pool.empty()) {
        // All up: where the last of them lifted.
        double latest = -1e300;
        // Touches that share the latest timestamp are averaged, so two fingers lifted together
        // give their midpoint.
        for (const auto& t : touches_) latest = std::max(latest, t->timestamp());
        for (const auto& t : touches_)
            if (t->timestamp() == latest) pool.push_back(t);
    }
    if (pool.empty()) return {};
    double x = 0, y = 0;
    for (const auto& t : pool) {
        x += t->locationInWindow().x;
        y += t->locationInWindow().y;
    }
    return {x / pool.size(), y / pool.size()};
}

Point GestureRecognizer::locationInView(const View* view) const {
    Point c = centroid();
    return view != nullptr ? view->convertFromWindow(c) : c;
}

std::size_t GestureRecognizer::numberOfTouches() const {
    return activeTouches().size();
}

Point GestureRecognizer::locationOfTouch(std::size_t index, const View* view) const {
    auto active = activeTouches();
    // The index counts active touches only, so later ones shift down when an earlier finger lifts.
    if (index >= active.size()) return {};
    return active[index]->locationInView(view);
}

}  // namespace platform::ui
