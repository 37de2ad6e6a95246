/*
 * Implements the window at the root of a view tree, through which host input reaches views,
 * recognizers and responders, and which tracks the area to redraw. A touch event first updates the
 * stored Touch objects, then runs the recognizers phase by phase, then the views, and only at the
 * end drops lifted fingers and resets finished recognizers. Recognizers call back in the middle of
 * this, and the per-touch flags they change decide what the later view pass delivers. Keys and
 * text start at the first responder or, without one, at the window. For display, prepareForDisplay
 * must run before draw, since it does the pending layout and hands over the dirty area.
 */
#include "platform/ui/views/Window.h"

#include "platform/ui/views/KeyCommands.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/runtime/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/views/Event.h"
#include "platform/ui/gestures/GestureRecognizer.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/controllers/ViewControllerBase.h"

namespace platform::ui {
namespace {

// In these states a recognizer gets no new touches and no further phases from sendTouches; it has
// to be reset first.
bool terminal(GestureState s) {
    return s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed;
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// A new window is hidden, and its whole bounds are dirty so that the first display paints
// everything.
Window::Window(const Rect& frame) : View(frame) {
    setHidden(true);
    dirty_ = bounds();
}

// The responder can outlive the window, so its back pointer is cleared here; otherwise it would
// point to a destroyed window.
Window::~Window() {
    if (firstResponder_ != nullptr) firstResponder_->firstResponderOf_ = nullptr;
}

// The window must already be owned by a shared_ptr, as shared_from_this() needs one. Calling this
// again does not repeat the root's appearance, because rootAppeared_ remembers it.
void Window::makeKeyAndVisible() {
    setHidden(false);
    Application::shared().setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
    if (root_ && !rootAppeared_) {
        rootAppeared_ = true;
        root_->beginAppearanceTransition(true);
        root_->endAppearanceTransition();
    }
    setNeedsDisplay();
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow().get() == this;
}

// Swaps the root controller, with the old one's disappearance wrapped around the removal of its
// view and the new one's appearance around the insertion. In a hidden window the new root gets no
// appearance calls here; rootAppeared_ stays false and makeKeyAndVisible sends them later. A null
// controller just removes the old root.
void Window::setRootViewController(std::shared_ptr<ViewControllerBase> controller) {
    if (controller == root_) return;
    // Moving out of root_ leaves it null, so code run by the old controller's transition finds no
    // root rather than the one going away.
    std::shared_ptr<ViewControllerBase> old = std::move(root_);
    bool visible = !isHidden();
    if (old) {
        if (rootAppeared_) old->beginAppearanceTransition(false);
        std::shared_ptr<View> oldView = old->view();
        // The old view may have been moved to another parent meanwhile; then it is left where it
        // is.
        if (oldView && oldView->superview() == this) oldView->removeFromSuperview();
        if (rootAppeared_) old->endAppearanceTransition();
        rootAppeared_ = false;
    }
    root_ = std::move(controller);
    if (!root_) return;
    std::shared_ptr<View> view = root_->view();
    if (!view) return;
    if (!view->owningController()) view->setOwningController(root_);
    view->setFrame(bounds());
    view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    if (visible) root_->beginAppearanceTransition(true);
    insertSubview(view, 0);
    if (visible) {
        // Set before the transition ends, so a makeKeyAndVisible called from there does not start
        // a second appearance.
        rootAppeared_ = true;
        root_->endAppearanceTransition();
    }
}

// --- first responder ---

bool Window::makeFirstResponder(Responder* responder) {
    if (responder == firstResponder_) return true;
    if (firstResponder_ != nullptr) {
        // A refusal leaves the current first responder and both links untouched.
        if (!firstResponder_->canResignFirstResponder()) return false;
        Responder* old = firstResponder_;
        // Both directions of the link are cut before the callback, so the old responder already
        // sees itself as resigned.
        old->firstResponderOf_ = nullptr;
        firstResponder_ = nullptr;
        old->didResignFirstResponder();
    }
    if (responder != nullptr) {
        // The responder may be first in another window; that window lets go of it, so two windows
        // never point to the same one.
        if (responder->firstResponderOf_ != nullptr) responder->firstResponderOf_->forgetFirstResponder(responder);
        firstResponder_ = responder;
        responder->firstResponderOf_ = this;
        responder->didBecomeFirstResponder();
    }
    return true;
}

// Cuts the link in both directions without any callback; subtreeWillLeave calls
// didResignFirstResponder itself afterwards.
void Window::forgetFirstResponder(Responder* responder) {
    if (firstResponder_ == responder) firstResponder_ = nullptr;
    responder->firstResponderOf_ = nullptr;
}

void Window::subtreeWillLeave(View* view) {
    // The edit menu goes with the view it was shown for.
    MenuController::shared().viewWillLeaveWindow(view);
    // A first responder that leaves the window stops being it.
    if (auto* v = dynamic_cast<View*>(firstResponder_); v != nullptr && v->isDescendantOf(view)) {
        // Kept in a local because forgetFirstResponder clears the member before the callback is
        // made.
        Responder* old = firstResponder_;
        forgetFirstResponder(old);
        old->didResignFirstResponder();
    }
}

Responder* Window::nextResponder() const {
    return &Application::shared();
}

// --- touches ---

Event Window::currentEvent(double timestamp) const {
    // The event shares the Touch objects instead of copying them, so a phase changed during
    // delivery shows in it too. Fingers lifting in this event are included, as they leave touches_
    // only after delivery.
    std::vector<std::shared_ptr<Touch>> all;
    for (const auto& [id, t] : touches_) all.push_back(t);
    return Event(timestamp, TouchSet(std::move(all)));
}

void Window::sendTouches(const std::vector<TouchInput>& changes, double timestamp) {
    // A handler may release the last other owner of the window, yet the members are still used
    // afterwards.
    std::shared_ptr<View> keepSelf = shared_from_this();
    eventTime_ = timestamp;
    // Fingers absent from this event's changes then read as stationary, not with their phase from
    // the last event.
    for (auto& [id, t] : touches_) t->phase_ = TouchPhase::Stationary;

    std::vector<std::shared_ptr<Touch>> changed;
    for (const TouchInput& in : changes) {
        auto it = touches_.find(in.id);
        if (in.phase == TouchPhase::Began) {
            if (it != touches_.end()) continue;  // already down: the host lost a lift
            auto touch = std::make_shared<Touch>(in.id, this);
            touch->timestamp_ = timestamp;
            touch->location_ = touch->previous_ = in.location;
            View* hit = hitTest(in.location);
            View* target = hit != nullptr ? hit : this;
            touch->view_ = target->weak_from_this();
            // The interval runs from the last lift to this touch down. After a single tap lifted
            // at 10.0 s at (100, 100), a touch at 10.3 s at (112, 116) is 20 points away, within
            // both limits, so its count is 2.
            if (timestamp - lastTap_.time <= kMultipleTapInterval &&
                distance(in.location, lastTap_.location) <= kMultipleTapDistance)
                touch->tapCount_ = lastTap_.count + 1;
            // Ignoring affects only the views; recognizers still get the finger. An ignored finger
            // does not block others: if A is down and B ignored, then once A has lifted in an
            // earlier event, a new finger C is accepted although B is still down.
            if (!target->isMultipleTouchEnabled()) {
                for (auto& [oid, other] : touches_)
                    if (other->view_.lock().get() == target && !other->ignoredByView_) touch->ignoredByView_ = true;
            }
            for (View* v = target; v != nullptr; v = v->superview()) {
                for (const auto& g : v->gestureRecognizers()) {
                    if (!g->isEnabled() || terminal(g->state())) continue;
                    if (g->shouldReceiveTouch && !g->shouldReceiveTouch(*g, *touch)) continue;
                    touch->recognizers_.push_back(g);
                    g->track(touch);
                    // A recognizer following several fingers is listed once, so the reset handles
                    // it once.
                    bool known = std::any_of(inPlay_.begin(), inPlay_.end(),
                                             [&](const auto& w) { return w.lock() == g; });
                    if (!known) inPlay_.push_back(g);
                }
            }
            touches_[in.id] = touch;
            changed.push_back(touch);
        } else {
            // A move or lift for an unknown identifier is dropped, since no touch down was
            // recorded for it.
            if (it == touches_.end()) continue;
            auto& touch = it->second;
            touch->previous_ = touch->location_;
            touch->location_ = in.location;
            touch->timestamp_ = timestamp;
            // A reported change marked stationary counts as a move; the passes below have no
            // stationary phase and would skip it.
            touch->phase_ = in.phase == TouchPhase::Stationary ? TouchPhase::Moved : in.phase;
            changed.push_back(touch);
        }
    }
    if (changed.empty()) return;
    Event event = currentEvent(timestamp);

    // Recognizers first, phase by phase, each with its own touches.
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled}) {
        // Holds strong references, so a recognizer released by another one's handler survives this
        // pass.
        std::vector<std::shared_ptr<GestureRecognizer>> order;
        for (const auto& t : changed) {
            if (t->phase_ != phase) continue;
            for (const auto& weak : t->recognizers_)
                if (auto g = weak.lock(); g && std::find(order.begin(), order.end(), g) == order.end()) order.push_back(g);
        }
        for (const auto& g : order) {
            // Checked again for each recognizer, because a handler called earlier in this pass may
            // have detached, disabled or failed it.
            if (g->view() == nullptr || !g->isEnabled()) continue;
            TouchSet set;
            for (const auto& t : changed)
                if (t->phase_ == phase && g->isTracking(t.get())) set.add(t);
            if (set.empty()) continue;
            if (terminal(g->state())) continue;
            switch (phase) {
                case TouchPhase::Began: g->touchesBegan(set, event); break;
                case TouchPhase::Moved: g->touchesMoved(set, event); break;
                case TouchPhase::Ended: g->touchesEnded(set, event); break;
                default: g->touchesCancelled(set, event); break;
            }
        }
    }

    // Then the views.
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled}) {
        // This runs after the recognizers have seen every phase, so touches they took are already
        // marked viewCancelled_ and get skipped.
        std::vector<std::shared_ptr<Touch>> inPhase;
        for (const auto& t : changed)
            if (t->phase_ == phase) inPhase.push_back(t);
        if (!inPhase.empty()) deliverToView(phase, inPhase, event);
    }

    for (const auto& t : changed) {
        if (t->isActive()) continue;
        // Only a real lift can begin or continue a multiple tap; a cancelled touch leaves lastTap_
        // as it was.
        if (t->phase_ == TouchPhase::Ended) lastTap_ = {t->location_, timestamp, t->tapCount_};
        touches_.erase(t->identifier_);
    }
    resetFinishedRecognizers();
}

// Makes one call per view with all its fingers in this phase. A touch whose touchesBegan the view
// never got has its later phases dropped, so a view sees no end without a beginning.
void Window::deliverToView(TouchPhase phase, const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
    // Group by view, keeping the order of first appearance.
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> groups;
    for (const auto& t : touches) {
        if (t->ignoredByView_ || t->viewCancelled_) continue;
        if (phase == TouchPhase::Began) {
            // One delaying recognizer that is still undecided is enough to hold the touch back;
            // releaseWithheld delivers it later.
            bool withheld = false;
            for (const auto& weak : t->recognizers_)
                if (auto g = weak.lock(); g && g->delaysTouchesBegan() && g->state() == GestureState::Possible) withheld = true;
            if (withheld) {
                t->beganWithheld_ = true;
                continue;
            }
            t->beganDelivered_ = true;
        } else if (!t->beganDelivered_) {
            continue;
        }
        auto view = t->view_.lock();
        if (!view) continue;
        auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& p) { return p.first == view; });
        if (g == groups.end()) groups.emplace_back(view, TouchSet({t}));
        else g->second.add(t);
    }
    for (auto& [view, set] : groups) {
        switch (phase) {
            case TouchPhase::Began: view->touchesBegan(set, event); break;
            case TouchPhase::Moved: view->touchesMoved(set, event); break;
            case TouchPhase::Ended: view->touchesEnded(set, event); break;
            default: view->touchesCancelled(set, event); break;
        }
    }
}

// Takes touches away from their views. The viewCancelled_ mark stops later delivery and a withheld
// touchesBegan is discarded; only views that did get touchesBegan are told.
void Window::cancelInViews(const std::vector<std::shared_ptr<Touch>>& touches) {
    // Only touches the view is still following: down now, or ending in the event being delivered.
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> groups;
    for (const auto& touch : touches) {
        if (touch->viewCancelled_) continue;
        auto listed = touches_.find(touch->identifier_);
        // Compares the object as well as the identifier, because a host may reuse an identifier
        // for a new finger.
        if (listed == touches_.end() || listed->second != touch) continue;
        touch->viewCancelled_ = true;
        touch->beganWithheld_ = false;
        if (!touch->beganDelivered_ || touch->ignoredByView_) continue;
        auto view = touch->view_.lock();
        if (!view) continue;
        auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& p) { return p.first == view; });
        if (g == groups.end()) groups.emplace_back(view, TouchSet({touch}));
        else g->second.add(touch);
    }
    Event event = currentEvent(eventTime_);
    for (auto& [view, set] : groups) {
        // The phase reads Cancelled only during the callback. It is restored because sendTouches
        // still sorts the same touches by phase for the remaining recognizers and views.
        std::vector<TouchPhase> phases;
        for (const auto& t : set) {
            phases.push_back(t->phase_);
            t->phase_ = TouchPhase::Cancelled;
        }
        view->touchesCancelled(set, event);
        std::size_t i = 0;
        for (const auto& t : set) t->phase_ = phases[i++];
    }
}

void Window::releaseWithheld(const std::shared_ptr<Touch>& touch) {
    // Nothing is withheld before the view pass, so a recognizer failing in its own touchesBegan
    // ends here, and deliverToView then delivers the touch as usual.
    if (!touch->beganWithheld_ || touch->viewCancelled_ || touch->beganDelivered_) return;
    // Another delaying recognizer is still undecided, so the touch goes on waiting for that one.
    for (const auto& weak : touch->recognizers_)
        if (auto g = weak.lock(); g && g->delaysTouchesBegan() && g->state() == GestureState::Possible) return;
    touch->beganWithheld_ = false;
    auto view = touch->view_.lock();
    if (!view || touch->ignoredByView_) return;
    touch->beganDelivered_ = true;
    // The view must see Began although the finger may be further on. If the recognizer fails as
    // the finger lifts, the phase goes from Ended to Began and back; the touch is still listed, so
    // the view pass then sends touchesEnded.
    TouchPhase phase = touch->phase_;
    Event event = currentEvent(eventTime_);
    touch->phase_ = TouchPhase::Began;
    view->touchesBegan(TouchSet({touch}), event);
    touch->phase_ = phase;
    // A touch still in this window's list gets its later phases from the normal delivery;
    // one that ended before the release ends for the view now.
    if (touches_.count(touch->identifier_) != 0 && touches_.at(touch->identifier_) == touch) return;
    if (phase == TouchPhase::Ended) view->touchesEnded(TouchSet({touch}), event);
    else if (phase == TouchPhase::Cancelled) view->touchesCancelled(TouchSet({touch}), event);
}

void Window::recognizerRecognized(GestureRecognizer& recognizer) {
    // A copy, because the state changes and callbacks below may alter the recognizer's own list.
    std::vector<std::shared_ptr<Touch>> taken = recognizer.touches_;
    // Other recognizers of the same touches lose, unless one side lets them run together.
    std::vector<std::shared_ptr<GestureRecognizer>> rivals;
    for (const auto& t : taken)
        for (const auto& weak : t->recognizers_)
            if (auto g = weak.lock(); g && g.get() != &recognizer && std::find(rivals.begin(), rivals.end(), g) == rivals.end())
                rivals.push_back(g);
    for (const auto& g : rivals) {
        // Only undecided rivals are failed; one that has already recognized carries on.
        if (g->state() != GestureState::Possible) continue;
        bool together = (recognizer.shouldRecognizeSimultaneously && recognizer.shouldRecognizeSimultaneously(recognizer, *g)) ||
                        (g->shouldRecognizeSimultaneously && g->shouldRecognizeSimultaneously(*g, recognizer));
        if (!together) g->setState(GestureState::Failed);
    }
    if (recognizer.cancelsTouchesInView()) cancelInViews(taken);
}

void Window::recognizerFailed(GestureRecognizer& recognizer) {
    std::vector<std::shared_ptr<Touch>> mine = recognizer.touches_;
    for (const auto& t : mine) releaseWithheld(t);
}

// At most one reset is queued at a time. The weak pointer keeps the queued call from extending the
// window's life or touching a destroyed one.
void Window::scheduleRecognizerReset() {
    if (resetScheduled_) return;
    resetScheduled_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().atEndOfEvent([weak] {
        if (auto self = std::static_pointer_cast<Window>(weak.lock())) self->resetFinishedRecognizers();
    });
}

void Window::resetFinishedRecognizers() {
    resetScheduled_ = false;
    std::vector<std::weak_ptr<GestureRecognizer>> still;
    for (const auto& weak : inPlay_) {
        auto g = weak.lock();
        if (!g) continue;
        g->resetIfFinished();
        // Recognizers in the middle of a gesture or still holding touches stay listed for the next
        // reset; idle ones drop out.
        if (g->state() != GestureState::Possible || !g->touches_.empty()) still.push_back(g);
    }
    inPlay_ = std::move(still);
}

// --- keys ---

bool Window::sendKey(const KeyEvent& event) {
    std::shared_ptr<View> keep = shared_from_this();
    Responder* target = firstResponder_ != nullptr ? firstResponder_ : this;
    // Escape closes what is in front of the screens: a responder behind it never sees the key,
    // one inside it first, and what none takes goes to the root.
    const std::shared_ptr<ViewControllerBase> root = event.key == Key::Escape ? root_ : nullptr;
    // When the target is hidden behind the front, the result is final: neither keyDown nor the
    // edit actions are tried, even if it is false.
    if (root && root->frontHides(target)) return root->escapeFront();
    if (target->keyDown(event)) return true;
    if (root && root->escapeFront()) return true;
    // A standard shortcut nobody handled as a key becomes its edit action, performed by the
    // first responder in the chain that can perform it.
    auto action = standardActionForKey(event);
    if (!action) return false;
    // The walk can pass through the window to the application, which is the window's next
    // responder.
    for (Responder* r = target; r != nullptr; r = r->nextResponder()) {
        if (r->canPerformAction(*action)) {
            r->performAction(*action);
            return true;
        }
    }
    return false;
}

bool Window::sendText(const std::string& text) {
    std::shared_ptr<View> keep = shared_from_this();
    Responder* target = firstResponder_ != nullptr ? firstResponder_ : this;
    return target->insertText(text);
}

// Goes by the pointer's location, not the first responder; where no view is hit, the window takes
// it.
bool Window::sendScrollWheel(Point location, double dx, double dy) {
    std::shared_ptr<View> keep = shared_from_this();
    View* hit = hitTest(location);
    Responder* target = hit != nullptr ? hit : this;
    return target->scrollWheel(location, dx, dy);
}

bool Window::sendMagnify(Point location, double factor) {
    std::shared_ptr<View> keep = shared_from_this();
    View* hit = hitTest(location);
    Responder* target = hit != nullptr ? hit : this;
    return target->magnify(location, factor);
}

// --- display ---

void Window::addDirtyRect(const Rect& rect) {
    Rect r = rect.intersection(bounds());
    if (r.isEmpty()) return;
    // The dirty area is one rectangle, so distant changes grow it: 10 by 10 areas at (0, 0) and
    // (90, 90) together give 100 by 100.
    dirty_ = dirty_.unionWith(r);
}

Rect Window::prepareForDisplay() {
    if (layoutPending_) {
        // Cleared before the layout, so a request made during it survives for the next call.
        // Layout comes first because the areas it dirties belong in this redraw.
        layoutPending_ = false;
        layoutIfNeeded();
    }
    if (Animations::runningCount() > 0) dirty_ = bounds();
    Rect area = dirty_.integral().intersection(bounds());
    // Cleared before any drawing, so whatever is dirtied from here on counts for the next redraw.
    dirty_ = {};
    return area;
}

void Window::draw(gfx::Context& ctx, const Rect& area) {
    if (area.isEmpty()) return;
    std::shared_ptr<View> keep = shared_from_this();
    ctx.save();
    ctx.clipToRect(area);
    bool wasHidden = isHidden();
    // A hidden window still draws when asked to (a snapshot before it is shown).
    if (wasHidden) View::hidden_ = false;
    render(ctx, area, 1);
    if (wasHidden) View::hidden_ = true;
    ctx.restore();
}

// Leaves dirty_ uncleared, so a snapshot does not use up the window's next redraw. A 300 by 200
// window at scale 2 gives 600 by 400 pixels.
Image Window::snapshot(double scale) {
    if (layoutPending_) {
        layoutPending_ = false;
        layoutIfNeeded();
    }
    gfx::ImageContext ctx(bounds().size(), scale, true);
    draw(ctx, bounds());
    return ctx.image();
}

}  // namespace platform::ui
