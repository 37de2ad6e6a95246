#pragma once
// The card: the one window in which a single object is inspected and edited. A navigation
// stack whose root is the tabbed inspector when the host has an object, or the type card
// that picks the type of a new object when it has none. The card keeps only its host, as a
// non-owning reference; it never holds the object (the pages ask the host each time).
//
// An object that is neither a time buffer nor a proxy and has neither a name nor a
// description opens in editing, whatever the host asked: a fresh object is ready for typing.
#include <cstdint>
#include <memory>

#include "platform/ui/controllers/NavigationController.h"

class kivCardDelegate;

class kivCardController : public platform::ui::NavigationController {
public:
    // initWithDelegate:editing:stage: (initWithDelegate:stage: passes NO, initWithDelegate:
    // NO and 0). The stage is handed to the inspector while the host still has an object.
    explicit kivCardController(std::weak_ptr<kivCardDelegate> host, bool editing = false, int32_t stage = 0);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivCardDelegate> host) { kivDelegate_ = std::move(host); }

    void viewDidLoad() override;

    // The root for the host: the inspector (with the editing flag, forced for an unnamed
    // object) or, without an object, the type card.
    static std::shared_ptr<platform::ui::ViewController> rootFor(const std::weak_ptr<kivCardDelegate>& host, bool editing);

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
