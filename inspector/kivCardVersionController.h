#pragma once
// The version card: edits the name of one folder version in a text view. Every keystroke is
// written to the version at once (setName marks the record for saving); there is no save or
// cancel, and nothing is reported to the host. The text view is made on the cell's first fill
// and moved back into the cell on every later fill, so a refill keeps the text being typed.
// Keeps the host without owning it; owns the version and the text view.
#include <memory>

#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/text/TextView.h"

class kivCardDelegate;
class kivFolderVersion;

inline constexpr const char* VersionNameCellIdentifier = "VersionNameVersionCell";

class kivCardVersionController : public platform::ui::TableViewController, public platform::ui::TextViewDelegate {
public:
    static constexpr int kNameTag = 7;
    static constexpr double kRowHeight = 70;

    // initWithVersion:delegate:
    kivCardVersionController(std::shared_ptr<kivFolderVersion> version, std::weak_ptr<kivCardDelegate> host);

    const std::shared_ptr<kivFolderVersion>& version() const { return version_; }
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    // The name editor; none before the row's first fill.
    const std::shared_ptr<platform::ui::TextView>& nameView() const { return name_; }

    long numberOfRows(platform::ui::TableView& tableView, long section) override { return 1; }
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override {
        return kRowHeight;
    }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;

    void textViewDidChange(platform::ui::TextView& textView) override;

private:
    std::shared_ptr<kivFolderVersion> version_;
    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<platform::ui::TextView> name_;
};
