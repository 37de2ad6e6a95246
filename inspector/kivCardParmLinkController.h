#pragma once
// The external-link card: edits the display title and the reference (a URL) of the object's
// external link in two text views, and "Test Link" opens it.
//
// Every keystroke is written to the object at once (an emptied view stores no value, never an
// empty string) and marks it for saving; the host hears one objectChanged 0.7 s after the
// last keystroke, or at once when the page is left earlier (never twice for one run of
// keystrokes). "Test Link" writes both texts, tells the host, and has the object open its
// link: a reference without ":" gets "http://" in front (kept so in the object); only http,
// https, mailto, file and the application's scheme are opened, through the desktop's opener
// with an argument vector, and any other is refused with an error report.
// Removing the link is the Auxiliary page's business. Keeps the host without owning it; owns
// the two text views (made on their rows' first fill, moved back into the cell on every
// later one, so a refill keeps the text being typed) and the pending timer.
#include <memory>

#include "platform/foundation/runtime/Timer.h"
#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/text/TextView.h"

class kivCardDelegate;

inline constexpr const char* LinkTitleCellIdentifier = "ParmLinkTitleCell";
inline constexpr const char* LinkRefCellIdentifier = "ParmLinkRefCell";
inline constexpr const char* LinkTestCellIdentifier = "ParmLinkTestCell";

class kivCardParmLinkController : public platform::ui::TableViewController, public platform::ui::TextViewDelegate {
public:
    enum Section : long { SectionTitle = 0, SectionRef = 1, SectionTest = 2 };
    static constexpr int kTextTag = 7;
    static constexpr double kUpdateDelay = 0.7;

    // initWithDelegate:
    explicit kivCardParmLinkController(std::weak_ptr<kivCardDelegate> host);
    ~kivCardParmLinkController() override;

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    const std::shared_ptr<platform::ui::TextView>& linkTitleView() const { return titleView_; }
    const std::shared_ptr<platform::ui::TextView>& linkRefView() const { return refView_; }
    bool hasPendingUpdate() const { return updateDelay_ != nullptr; }

    long numberOfSections(platform::ui::TableView& tableView) override { return 3; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override { return 1; }
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override {
        return indexPath.section == SectionTest ? 44 : 100;
    }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void viewWillDisappear(bool animated) override;

    void textViewDidChange(platform::ui::TextView& textView) override;
    // Arms (or moves) the one-shot report to the host.
    void updateEditedObject();
    void updateDelayFire();
    // Writes both texts, tells the host, pops the page (no screen sends these).
    void saveEdited();
    void cancelEdited();

private:
    std::shared_ptr<platform::ui::TableViewCell> textCell(platform::ui::TableView& tableView, long section);
    // Copies the texts of the views that exist into the object.
    void writeTexts();

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<platform::ui::TextView> titleView_;
    std::shared_ptr<platform::ui::TextView> refView_;
    std::shared_ptr<platform::Timer> updateDelay_;
};
