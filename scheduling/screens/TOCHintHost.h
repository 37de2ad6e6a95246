#pragma once
// What a buffer-hint panel needs of the canvas that opened it, and the element it is about.
#include <memory>
#include <variant>

class kivObject;
class kivLink;

// The hinted element: an object or a link.
using HintedElement = std::variant<std::shared_ptr<kivObject>, std::shared_ptr<kivLink>>;

class TOCHintHost {
public:
    virtual ~TOCHintHost() = default;
    // Removes the warning button of the element.
    virtual void removeTOCButtonForObject(const HintedElement& element) = 0;
    // Closes the hint (its popover or panel).
    virtual void dismissHint() = 0;
};
