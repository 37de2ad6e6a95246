#pragma once
// The object list screen, pushed by a screen that wants the user to pick a diagram or an
// object: the mode says what is listed (3 a diagram to copy as a drill-down, 4 a diagram to
// move a folder into, 5 an object to stand behind a proxy). The screen reports through its
// delegate, which it keeps without owning it.
#include <cstdint>
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivDiagramm;

// A picked row of the list.
struct kivListItem {
    uint64_t kivID = 0;
    uint64_t diagrammID = 0;
    uint64_t drillDownID = 0;
};

class kivListDelegate {
public:
    virtual ~kivListDelegate() = default;
    // The diagram the list starts at, and the object it marks.
    virtual std::shared_ptr<kivDiagramm> openDiagramm() = 0;
    virtual uint64_t listKivID() = 0;
    virtual void selectedItem(const kivListItem& item) = 0;
    // The list closed without a pick.
    virtual void dismissList() = 0;
};

class kivListController : public platform::ui::TableViewController {
public:
    static constexpr int32_t kModeDrillDown = 3;
    static constexpr int32_t kModeMoveFolder = 4;
    static constexpr int32_t kModeProxyMaster = 5;

    // initWithDelegate:mode:
    kivListController(std::weak_ptr<kivListDelegate> delegate, int32_t mode);

    int32_t mode() const { return mode_; }
    std::shared_ptr<kivListDelegate> listDelegate() const { return delegate_.lock(); }

private:
    std::weak_ptr<kivListDelegate> delegate_;
    int32_t mode_;
};
