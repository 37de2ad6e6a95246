/*
 * Fills a grouped table of three sections whose rows are known only by position, so the row
 * counts, heights, cells and taps test the same section and row numbers and have to change
 * together. A tap ends either in options_cells::openAddress or in mailAction, which keeps its
 * composer in mailComposer_ until the mail result arrives. The review state lives in the
 * application delegate: the review cell and the footer read it, a tap on that row sets it, and a
 * reload of section 2 then shows it.
 */
#include "navigation/kivOptionsAboutController.h"

#include <sys/utsname.h>

#include <algorithm>

#include "canvas/screens/ScreenArtwork.h"
#include "core/AppDelegate_Base.h"
#include "navigation/ProductLinks.h"
#include "navigation/kivOptionsCells.h"
#include "navigation/kivOptionsController.h"
#include "navigation/kivProductCard.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/services/mail/MailNote.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/views/Label.h"

using namespace platform::ui;

namespace about_screen {

std::string systemVersion() {
    struct utsname u {};
    // A failed uname leaves the structure zeroed, so a fixed name stands in and the mail body
    // still names a system.
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release;
}

// Without an application delegate the answer is false, so the row and the footer show the state
// before a review.
bool reviewed() {
    auto app = AppDelegate_Base::sharedDelegate();
    return app && app->isReviewWritten();
}

// An address row leads somewhere only when its address is configured.
void offer(TableViewCell& cell, const std::string& address) {
    cell.setAccessoryType(address.empty() ? AccessoryType::None : AccessoryType::DisclosureIndicator);
    cell.setSelectionStyle(address.empty() ? CellSelectionStyle::None : CellSelectionStyle::Blue);
}

}  // namespace about_screen

std::shared_ptr<kivOptionsAboutController> kivOptionsAboutController::init() {
    return std::make_shared<kivOptionsAboutController>();
}

kivOptionsAboutController::kivOptionsAboutController() : TableViewController(TableViewStyle::Grouped) {
    setPreferredContentSize(kivOptionsController::kPanelSize);
    setTitle(platform::localized(Device::isTablet() ? "About Plenvio" : "About"));
}

// Both tests are needed: a missing key and a key with an empty text each hide the row.
bool kivOptionsAboutController::hasTranslator() {
    return platform::Localization::contains("Translator") && !platform::localized("Translator").empty();
}

platform::services::MailMessage kivOptionsAboutController::feedbackMessage() {
    std::string version = product_card::bundleVersion();
    if (version.empty()) version = "#.#.#";
    platform::services::MailMessage message;
    message.subject = platform::localized("Plenvio for iOS feedback");
    // The two leading line breaks leave blank room above the version lines for the user's own
    // text.
    message.body = "\n\nPlenvio version: " + version + "\nSystem: " + about_screen::systemVersion() + " " +
                   Device::modelName();
    message.bodyIsHTML = false;
    // Looks at the first character only: with an empty address the message is still built, but has
    // no recipient for the user's mail program to start from.
    if (*product_links::kFeedbackMail) message.toRecipients.emplace_back(product_links::kFeedbackMail);
    return message;
}

void kivOptionsAboutController::mailAction() {
    // The mail program takes over; nothing is sent from inside the application.
    mailComposer_ = platform::services::MailComposer::make();
    if (!mailComposer_ || !mailComposer_->canSendMail()) {
        // Dropped at once, so the member holds a composer only while a mail is under way.
        mailComposer_.reset();
        AlertView alert(platform::localized("Mail"), platform::localized("Mail cannot be sent"),
                        platform::localized("Ok"));
        alert.show();
        return;
    }
    // shared_from_this needs the controller to be owned by a shared_ptr, as init() makes it. The
    // callback gets only a weak reference, so a pending mail does not keep a closed screen alive.
    std::weak_ptr<kivOptionsAboutController> weak =
        std::static_pointer_cast<kivOptionsAboutController>(shared_from_this());
    // The callback has its own reference because it resets mailComposer_ first and passes the
    // composer to mailNote afterwards. The attachment names are likewise taken now, since the
    // message is a local that ends with this method.
    auto composer = mailComposer_;
    const auto message = feedbackMessage();
    composer->compose(message, [weak, composer, names = platform::services::attachmentNames(message)](
                                   platform::services::MailResult result, const std::string& error) {
        if (auto self = weak.lock()) self->mailComposer_.reset();
        // A message the mail program did not take: where it was kept, or why.
        const std::string note = platform::services::mailNote(result, *composer, names, error);
        // An empty note means there is nothing to tell, so no alert appears. The alert uses no
        // member and is therefore shown even when the screen has gone.
        if (note.empty()) return;
        AlertView alert(platform::localized("Mail"), note, platform::localized("Ok"));
        alert.show();
    });
}

long kivOptionsAboutController::numberOfRows(TableView&, long section) {
    switch (section) {
        case 0: return 2;
        // The translator row comes last, so rows 0 and 1 keep their meaning whether or not it is
        // there.
        case 1: return hasTranslator() ? 3 : 2;
        case 2: return 1;
        default: return 0;
    }
}

std::optional<std::string> kivOptionsAboutController::titleForHeader(TableView&, long section) {
    if (section == 1) return platform::localized("Support data");
    return std::nullopt;
}

std::optional<std::string> kivOptionsAboutController::titleForFooter(TableView&, long section) {
    if (section != 2) return std::nullopt;
    return platform::localized(about_screen::reviewed() ? "Thank you for review."
                                                        : "You don't leave review on current version.");
}

std::optional<double> kivOptionsAboutController::heightForRow(TableView& tableView, const IndexPath& ip) {
    if (ip.section == 0 && ip.row == 0) return Device::isTablet() ? 200 : 150;
    // Measures the text as cellForRow will show it, in font size 15 with unlimited lines; change
    // both places together. A table 450 wide gives a text width of 410, and a width below 80 is
    // raised to 40. A text 54 high makes a row of 74, while one 300 high is cut to 200 and makes
    // 220.
    if (ip.section == 1 && ip.row == 2) {
        Label probe;
        probe.setFont(platform::gfx::Font::systemFont(15));
        probe.setNumberOfLines(0);
        probe.setText(platform::localized("Translator"));
        const double w = std::max(tableView.bounds().width - 40, 40.0);
        return std::min(probe.sizeThatFits({w, 200}).height, 200.0) + 20;
    }
    return 45;
}

std::shared_ptr<TableViewCell> kivOptionsAboutController::productCard(TableView& tableView) {
    constexpr const char* kId = "CellAbout";
    auto cell = tableView.dequeueReusableCell(kId);
    // A reused card is returned as it was built, so the card is no place for content that changes
    // while the screen is open.
    if (cell) return cell;
    cell = std::make_shared<TableViewCell>(CellStyle::Default, kId);
    cell->setSelectionStyle(CellSelectionStyle::None);
    product_card::Layout l;
    if (Device::isTablet()) {
        // The logo ends where the row does: 10 + 190 is the tablet height of 200 from
        // heightForRow, and 10 + 140 below is the 150 of other devices. There the remaining fields
        // keep the defaults of Layout.
        l.logo = {10, 10, 240, 190};
        l.labelsX = 185;
        l.rightInset = 195;
        l.creditY = 45;
        l.versionCaptionY = 135;
        l.versionY = 150;
        l.creditFontSize = 14;
        l.slogan = true;
    } else {
        l.logo = {10, 10, 150, 140};
    }
    product_card::build(*cell, l);
    return cell;
}

std::shared_ptr<TableViewCell> kivOptionsAboutController::cellForRow(TableView& tableView, const IndexPath& ip) {
    const bool tablet = Device::isTablet();
    if (ip.section == 0 && ip.row == 0) return productCard(tableView);
    if (ip.section == 0) {
        // Each cell style has its own identifier, because the style is fixed at creation and a
        // cell dequeued for another kind of row would have the wrong labels.
        constexpr const char* kId = "CellAboutImageText";
        auto cell = tableView.dequeueReusableCell(kId);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Subtitle, kId);
        about_screen::offer(*cell, product_links::kDesktopStorePage);
        cell->textLabel().setText(platform::localized("Plenvio for Mac OS"));
        cell->textLabel().setAdjustsFontSizeToFitWidth(true);
        cell->textLabel().setMinimumScaleFactor(0.7);
        if (auto* d = cell->detailTextLabel()) {
            d->setText(platform::localized("Available in Mac App Store"));
            d->setTextColor(platform::gfx::Color::white(0.6));
        }
        if (auto art = screenArtwork("desktopCube.png")) cell->imageView().setImage(*art);
        return cell;
    }
    if (ip.section == 1 && ip.row == 2) {
        constexpr const char* kId = "CellAboutTrans";
        auto cell = tableView.dequeueReusableCell(kId);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, kId);
        cell->textLabel().setText(platform::localized("Translator"));
        cell->textLabel().setFont(platform::gfx::Font::systemFont(15));
        cell->textLabel().setNumberOfLines(0);
        const std::string link = platform::localized("Translator link");
        // The arrow needs a key that exists and a text that is not empty; otherwise the row is
        // plain text.
        const bool linked = platform::Localization::contains("Translator link") && !link.empty();
        cell->setAccessoryType(linked ? AccessoryType::DisclosureIndicator : AccessoryType::None);
        return cell;
    }
    constexpr const char* kId = "CellAbout1";
    auto cell = tableView.dequeueReusableCell(kId);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Value1, kId);
    // The mail, site and review rows share this identifier, so the image, accessory, selection
    // style and detail are reset first. Without that a reused cell could bring the review row's
    // star or checkmark to another row.
    cell->imageView().setImage(std::nullopt);
    cell->setAccessoryType(AccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(CellSelectionStyle::Blue);
    auto* detail = cell->detailTextLabel();
    if (detail) detail->setText("");
    if (ip.section == 1 && ip.row == 0) {
        cell->textLabel().setText(platform::localized(tablet ? "Provide feedback" : "E-mail"));
        if (detail) detail->setText(product_links::kFeedbackMail);
    } else if (ip.section == 1) {
        cell->textLabel().setText(platform::localized(tablet ? "Support page" : "Site"));
        if (detail) detail->setText(product_links::kSite);
        // Replaces the arrow and the blue selection set above when no product page is configured.
        about_screen::offer(*cell, product_links::localizedAddress(product_links::kProductPageKey));
    } else {
        cell->textLabel().setText(platform::localized("Write a Review"));
        if (auto art = screenArtwork("starCube.png")) cell->imageView().setImage(*art);
        if (about_screen::reviewed()) {
            cell->setAccessoryType(AccessoryType::Checkmark);
            if (detail && tablet) detail->setText(platform::localized("Done"));
        }
    }
    return cell;
}

// The product card at section 0, row 0 has no branch, so a tap only deselects it.
void kivOptionsAboutController::didSelectRow(TableView& tableView, const IndexPath& ip) {
    tableView.deselectRow(ip, true);
    if (ip.section == 0 && ip.row == 1) {
        options_cells::openAddress(product_links::kDesktopStorePage);
    } else if (ip.section == 1 && ip.row == 0) {
        mailAction();
    } else if (ip.section == 1 && ip.row == 1) {
        options_cells::openAddress(product_links::localizedAddress(product_links::kProductPageKey));
    } else if (ip.section == 1 && ip.row == 2) {
        const std::string link = platform::localized("Translator link");
        // A link that exists but is empty also ends here quietly, since openAddress returns at
        // once for an empty address.
        if (platform::Localization::contains("Translator link")) options_cells::openAddress(link);
    } else if (ip.section == 2) {
        // The flag is set and saved before the address is opened, and the section is reloaded
        // last, so the checkmark and the footer are built from the new state.
        if (auto app = AppDelegate_Base::sharedDelegate()) {
            app->setIsReviewWritten(true);
            app->saveState();
        }
        options_cells::openAddress(product_links::kReviewPage);
        tableView.reloadSections({2}, RowAnimation::Fade);
    }
}
