#pragma once
// The port card: one link as seen from the card's object - the object at its other end, its
// input port and its flags. An input link ("Input") when the link enters the card's object,
// an output link ("Output") when it leaves it. Keeps the host without owning it; owns the link.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;
class kivLink;

class kivCardPortController : public platform::ui::TableViewController {
public:
    // initWithLink:delegate:
    kivCardPortController(std::shared_ptr<kivLink> link, std::weak_ptr<kivCardDelegate> host);

    // YES unless the host, the link and the host's object all exist and the link starts there.
    bool isInput() const;
    const std::shared_ptr<kivLink>& link() const { return link_; }
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<kivLink> link_;
};
