#pragma once
// The settings table, pushed inside the options panel: every application-wide setting as a
// switch, a segmented control, a text field or a value row, and the maintenance commands.
// Each change goes at once into the place the rest of the program reads it from and is
// saved at once by its owner (the settings row, the user defaults or the cloud coordinator);
// the screen stores nothing itself and closing it saves nothing.
//
// 15 sections of 4, 2, 7, 2, 1, 2, 3, 2, 2, 2, 2, 2, 3, 1, 1 rows (36 in all).
#include <memory>
#include <string>

#include "management/kivCalendarSelectionDelegate.h"
#include "navigation/kivPromoPanels.h"
#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

class RootScreen;

class kivOptionsSettingsController : public platform::ui::TableViewController,
                                     public kivCalendarSelectionDelegate,
                                     public platform::ui::TextFieldDelegate,
                                     public platform::ui::TextViewDelegate,
                                     public kivLntControllerDelegate,
                                     public kivPldControllerDelegate {
public:
    static constexpr long kSections = 15;
    static constexpr long kRowsPerSection[kSections] = {4, 2, 7, 2, 1, 2, 3, 2, 2, 2, 2, 2, 3, 1, 1};
    static constexpr int kCopyrightTag = 67, kEventTitleTag = 68, kEventNotesTag = 69;
    static constexpr const char* kCloudNotification = "zendrak.Plenvio:iCloud";

    static std::shared_ptr<kivOptionsSettingsController> initWithDelegate(const std::shared_ptr<RootScreen>& delegate);
    explicit kivOptionsSettingsController(std::weak_ptr<RootScreen> delegate);
    ~kivOptionsSettingsController() override;

    std::shared_ptr<RootScreen> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<RootScreen> d) { kivDelegate_ = std::move(d); }

    // The versions-count segment for a count: "5", "10", "15", "20".
    static long versionsSegment(int64_t count);
    // The cloud section's footer for a status.
    static std::string cloudFooter(int64_t status);

    // ---- actions (each applies its value at once) ----
    void switchChanged(const platform::ui::IndexPath& row, bool on);
    void unitsChanged(long segment);
    void cloudVersionsChanged(long segment);
    void autosaveChanged(long segment);
    void cloudNotification();

    void selectedCalendar(const std::shared_ptr<kivCalendar>& calendar) override;
    void dismissLntController() override;
    void dismissPldController() override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    void textViewDidChange(platform::ui::TextView& view) override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    long numberOfSections(platform::ui::TableView&) override { return kSections; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForFooter(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<platform::ui::TableViewCell> textCell(platform::ui::TableView& tableView, const platform::ui::IndexPath& ip);
    std::shared_ptr<platform::ui::TableViewCell> promoCell(platform::ui::TableView& tableView, bool pleadora);
    void push(const std::shared_ptr<platform::ui::ViewController>& screen);

    std::weak_ptr<RootScreen> kivDelegate_;
    std::shared_ptr<platform::ui::TableViewCell> copyrightEditCell_, calNameTemplateCell_, calDescTemplateCell_;
    bool observing_ = false;
};
