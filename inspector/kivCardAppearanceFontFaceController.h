#pragma once
// The face list of one font kind: the default face first, then one section per font family of
// the platform's catalogue (fontconfig's family names, in its order), each with its faces.
// Every row shows the sample text in its face at the size the object will draw with, so the
// list previews what a choice gives; the checkmark is on the object's face (the default row
// when none is set). A face the platform lacks has no row: nothing is checked, and the list
// opens at the top. A choice writes the face (or clears it), marks the object for saving,
// tells the host and pops the list; without an object a choice only pops it.
// Keeps the host without owning it; the catalogue is read once, when the list is made.
#include <memory>
#include <string>
#include <vector>

#include "inspector/kivCardAppearanceController.h"

inline constexpr const char* AppearanceFaceSelectCellIdentifier = "CardAppearanceFontFaceSelectCell";

class kivCardAppearanceFontFaceController : public platform::ui::TableViewController {
public:
    // initWithDelegate:mode:
    kivCardAppearanceFontFaceController(std::weak_ptr<kivCardDelegate> host, long mode);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    long mode() const { return kind_.mode; }
    const std::string& sampleString() const { return sampleString_; }
    double sampleSize() const { return sampleSize_; }
    // The row of a face in the catalogue (section = family + 1), if it has one.
    std::optional<platform::ui::IndexPath> indexPathOfFace(const std::string& face) const;

    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void viewDidAppear(bool animated) override;

private:
    struct Family {
        std::string name;
        std::vector<std::string> faces;
    };
    std::weak_ptr<kivCardDelegate> kivDelegate_;
    AppearanceFontKind kind_;
    std::string sampleString_;
    double sampleSize_ = 0;
    std::vector<Family> families_;
};
