#pragma once
// The about screen: the product card with the version, the desktop edition, the support
// contacts and the review row. Every action leaves the application through the platform's
// opener; the review row also records in the settings row that the user has reviewed.
#include <memory>
#include <string>

#include "platform/services/mail/MailComposer.h"
#include "platform/ui/tables/TableViewController.h"

class kivOptionsAboutController : public platform::ui::TableViewController {
public:
    static std::shared_ptr<kivOptionsAboutController> init();
    kivOptionsAboutController();

    // The feedback mail: subject, the version and the system in the body ("#.#.#" without a
    // bundle version), to the maker's address when one is configured.
    static platform::services::MailMessage feedbackMessage();
    // Hands the feedback mail to the mail service; an alert when no mail can be sent.
    void mailAction();
    // Whether the translator row is shown (the localised "Translator" text is not empty).
    static bool hasTranslator();

    long numberOfSections(platform::ui::TableView&) override { return 3; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForFooter(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<platform::services::MailComposer> mailComposer_;
    std::shared_ptr<platform::ui::TableViewCell> productCard(platform::ui::TableView& tableView);
};
