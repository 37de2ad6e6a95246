#pragma once
// The size list of one font kind: the default size, then the sizes 9 to 33. Each row shows
// the sample text at its size in the face the object will draw with (its own face when the
// platform has it, else the default font of the kind), so the list previews a choice. The
// checkmark is on the object's size (the default row for 0); a size outside 9-33 (written
// elsewhere) has no row, and the list opens at the default row. A choice writes the size (0
// for default), marks the object for saving, tells the host and pops the list; without an
// object a choice only pops it. Keeps the host without owning it.
#include <memory>
#include <string>

#include "inspector/kivCardAppearanceController.h"

inline constexpr const char* AppearanceSizeSelectCellIdentifier = "CardAppearanceFontSizeSelectCell";

class kivCardAppearanceFontSizeController : public platform::ui::TableViewController {
public:
    static constexpr int64_t kSmallest = 9;
    static constexpr int64_t kLargest = 33;

    // initWithDelegate:mode:
    kivCardAppearanceFontSizeController(std::weak_ptr<kivCardDelegate> host, long mode);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    long mode() const { return kind_.mode; }
    const std::string& sampleString() const { return sampleString_; }
    const std::string& sampleFace() const { return sampleFace_; }
    // The row of a size: section 1 for 9-33, else the default row.
    static platform::ui::IndexPath indexPathOfSize(int64_t size);

    long numberOfSections(platform::ui::TableView& tableView) override { return 2; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void viewDidAppear(bool animated) override;

private:
    // The sample's font at a size: the sample face, or the default font of the kind.
    platform::gfx::Font fontAt(double size) const;

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    AppearanceFontKind kind_;
    std::string sampleString_;
    std::string sampleFace_;
};
