#pragma once
// What an inspector page asks of the inspector that shows it (kivInspectorPageDelegate.h says
// how a page uses each): whether the card may edit, the one table, the card's host and
// navigation stack, the inspector's view, the delayed update of the host and its check mark,
// and closing the card. kivInspectorController answers with its own members; a page keeps it
// without owning it. The pages include this, not the inspector's header, which includes
// theirs, so that the inspector and its pages are no include circle.
#include <memory>

class kivCardDelegate;
namespace platform::ui {
class NavigationController;
class TableView;
class View;
}  // namespace platform::ui

class PageInspector {
public:
    // NO only for an object inside a locked diagram.
    virtual bool isCanEdit() const = 0;
    virtual platform::ui::TableView* tableView() const = 0;
    virtual std::shared_ptr<kivCardDelegate> kivDelegate() const = 0;
    virtual platform::ui::NavigationController* navigationController() const = 0;
    virtual std::shared_ptr<platform::ui::View> view() = 0;
    // One delayed notification of the host 0.7 s after the last call.
    virtual void updateEditedObject() = 0;
    virtual void setIsNeedCheck(bool v) = 0;
    // Closes the card.
    virtual void dismissSelf() = 0;

protected:
    ~PageInspector() = default;
};
