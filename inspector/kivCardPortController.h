#pragma once
// The port card: one link as seen from the card's object - the object at its other end, its
// input port and its three flags. An input link ("Input") when the link enters the card's
// object, an output link ("Output") when it leaves it; without a host or an object the link
// counts as an input. Keeps the host without owning it; owns the link.
//
// Every choice is written to the link at once. A port choice marks the link for saving only
// when the port changes, but always has the target evaluated again and always reports: an
// input link with objectChanged, an output link with update. "Adhere to points" reports
// nothing (it changes no drawing until the next fit).
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;
class kivLink;
namespace platform::ui {
class Switch;
}

inline constexpr const char* PortOriginCellIdentifier = "CardInputOriginCell";
inline constexpr const char* PortFlagCellIdentifier = "CardInputIteratorCell";

class kivCardPortController : public platform::ui::TableViewController {
public:
    // Sections of the table.
    static constexpr long kSectionOrigin = 0;
    static constexpr long kSectionPorts = 1;
    static constexpr long kSectionFlags = 2;
    // Rows of the flags section.
    static constexpr long kRowIterator = 0;
    static constexpr long kRowEmergency = 1;
    static constexpr long kRowTouched = 2;
    // The switch in a flag row's content view.
    static constexpr int kSwitchTag = 10;

    // initWithLink:delegate:
    kivCardPortController(std::shared_ptr<kivLink> link, std::weak_ptr<kivCardDelegate> host);

    // YES unless the host, the link and the host's object all exist and the link starts there.
    bool isInput() const;
    const std::shared_ptr<kivLink>& link() const { return link_; }
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

    long numberOfSections(platform::ui::TableView& tableView) override { return 3; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    // The switches' value-changed actions.
    void iteratorChanged(const platform::ui::Switch& control);
    void isEmergencyChanged(const platform::ui::Switch& control);
    void touchedChanged(const platform::ui::Switch& control);

private:
    std::shared_ptr<platform::ui::TableViewCell> originCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> portCell(platform::ui::TableView& tableView, long port);
    std::shared_ptr<platform::ui::TableViewCell> flagCell(platform::ui::TableView& tableView, long row);
    void choosePort(platform::ui::TableView& tableView, long port);

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<kivLink> link_;
};
