// The report screen's actions: the report list and editor it opens (and their protocols), and
// mailing and printing the prepared pages. Mail is composed only when the mail service can
// send it; otherwise an alert says so and nothing is composed.
#include "canvas/screens/ScreenArtwork.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/services/mail/MailComposer.h"
#include "platform/services/mail/MailNote.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "reports/kivReportCurator.h"
#include "reports/kivReportEditViewController.h"
#include "reports/kivReportSelectViewController.h"
#include "reports/kivReportViewController.h"

namespace reportactions {

constexpr const char* kReportsTitle = "Reports";
constexpr const char* kNoPDFData = "No PDF data.";
constexpr const char* kOk = "Ok";
constexpr const char* kMailTitle = "Mail";
constexpr const char* kMailNotSent = "Mail not sent";
constexpr const char* kMailBody = "Plenvio report: %@<br>diagram: <b>%@</b><br><i>%@</i><br>";
constexpr const char* kPDFMime = "application/pdf";
constexpr const char* kAttachmentName = "%@-report.pdf";
constexpr double kPopoverWidth = 400, kRowHeight = 50, kPopoverExtra = 90, kEmptyPopoverHeight = 350;

// The title and the button are translated here, but the message is shown as passed, so callers
// localize it first.
void alert(const std::string& title, const std::string& message) {
    platform::ui::AlertView view(platform::localized(title), message, platform::localized(kOk));
    view.show();
}

}  // namespace reportactions

using platform::ui::Device;

void kivReportViewController::showNoPDFData() {
    reportactions::alert(reportactions::kReportsTitle, platform::localized(reportactions::kNoPDFData));
}

// ---- the report list ----

void kivReportViewController::reportSelection() {
    // Shares ownership with self() while pointing at the list-delegate base. The list stores it as
    // a weak pointer, so it does not keep this screen alive.
    auto me = std::shared_ptr<kivReportSelectDelegate>(self(), static_cast<kivReportSelectDelegate*>(this));
    auto list = std::make_shared<kivReportSelectViewController>(me);
    if (!Device::isTablet()) {
        presentViewController(list, true);
        return;
    }
    // A popover that is still open is closed and forgotten first, because the controller tracks
    // only one at a time.
    if (presentPopover()) {
        presentPopover()->dismiss(true);
        setPresentPopover(nullptr);
    }
    const auto& reports = curator()->reports();
    // The height grows with the number of reports: three give 50 * 3 + 90 = 240. An empty list
    // gets a fixed height instead of 90.
    const double height = reports.empty()
                              ? reportactions::kEmptyPopoverHeight
                              : reportactions::kRowHeight * static_cast<double>(reports.size()) + reportactions::kPopoverExtra;
    list->setPreferredContentSize({reportactions::kPopoverWidth, height});
    auto popover = platform::ui::PopoverController::create(list);
    // This controller keeps the popover, so a strong capture in the popover's callback would tie
    // the two together in a cycle.
    std::weak_ptr<kivReportViewController> weak = self();
    popover->didDismiss = [weak](platform::ui::PopoverController&) {
        if (auto s = weak.lock()) s->popoverControllerDidDismissPopover();
    };
    // The popover points at the report button when that is on screen. Otherwise it is anchored to
    // a 1 by 1 spot at the middle of the view's top edge, x = 384 in a view 768 wide.
    if (reportItem_ && reportItem_->shownView()) {
        popover->presentFromBarButtonItem(*reportItem_, platform::ui::ArrowAny, true);
    } else if (auto v = view()) {
        popover->presentFromRect({v->bounds().width / 2, 0, 1, 1}, v.get(), platform::ui::ArrowAny, true);
    }
    setPresentPopover(popover);
}

// Mirrors the two ways reportSelection opens the list: popover on the tablet, modal on the phone.
// With nothing open the call does nothing.
void kivReportViewController::dismissReportSelection(bool animated) {
    if (Device::isTablet()) {
        if (presentPopover()) {
            presentPopover()->dismiss(animated);
            setPresentPopover(nullptr);
        }
    } else if (presentedViewController()) {
        dismissViewController(animated);
    }
}

void kivReportViewController::selectReport(const std::shared_ptr<kivReportDescription>& report) {
    // Set before the update, because both the button's title and the preparation read the
    // curator's report.
    curator()->setReport(report);
    updateDiagrammView(true);
}

void kivReportViewController::deleteReport(const std::shared_ptr<kivReportDescription>& report) {
    // Compared before the deletion, which may change the curator's current report. The null check
    // matters when no report is shown: two null pointers would otherwise count as a match and
    // start a preparation.
    const bool wasShown = report && curator()->report() == report;
    curator()->deleteReport(report);
    if (wasShown) updateDiagrammView(true);
}

void kivReportViewController::editReport(const std::shared_ptr<kivReportDescription>& report) {
    // Kept here because the editor gets its report from the delegate's editedReport(). A null
    // report clears it and opens no editor.
    editedReport_ = report;
    if (!report) return;
    auto me = std::shared_ptr<kivReportEditDelegate>(self(), static_cast<kivReportEditDelegate*>(this));
    auto editor = std::make_shared<kivReportEditViewController>(me);
    editor->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
    presentViewController(editor, true);
}

// ---- the report editor ----

void kivReportViewController::dismissReportEditing() {
    if (presentedViewController()) dismissViewController(true);
    if (!editedReport_) return;
    // With no report shown, the edited one becomes the shown report.
    if (!curator()->report()) curator()->setReport(editedReport_);
    // Changes to a report that is not shown need no new pages. For the shown one the full update
    // also renews the button's title, as the name may have been edited.
    if (editedReport_ && curator()->report() == editedReport_) updateDiagrammView(true);
    // Released last, since the steps above still compare with it.
    editedReport_.reset();
}

// ---- mail and print ----

void kivReportViewController::sendPDF(bool, bool) {
    // Checked before the options are closed, so with no pages only the alert appears and the
    // options stay as they were.
    const auto& pages = curator()->pages();
    if (!pages || pages->empty()) {
        showNoPDFData();
        return;
    }
    dismissOptionsAnimate(Device::isTablet());
    auto mailer = platform::services::MailComposer::make();
    if (!mailer || !mailer->canSendMail()) {
        reportactions::alert(reportactions::kMailTitle, platform::localized(reportactions::kMailNotSent));
        return;
    }
    reportMailer_ = mailer;
    const auto& d = curator()->diagramm();
    const auto& report = curator()->report();
    platform::services::MailMessage message;
    // The subject is plain text, so the name goes in unescaped, unlike in the body.
    message.subject = d ? d->name().value_or("") : std::string();
    // The names are text in an HTML body.
    auto text = [](const OptString& s) { return kivObject::safeXMLString(s.value_or("")); };
    // The placeholders are filled in order: report name, diagram name, diagram description. A
    // missing value becomes an empty string.
    message.body = platform::format(platform::localized(reportactions::kMailBody), text(report ? report->name() : OptString()),
                                    text(d ? d->name() : OptString()), text(d ? d->description() : OptString()));
    message.bodyIsHTML = true;
    // A diagram whose file name is "Budget" gives "Budget-report.pdf"; without a diagram the name
    // is "diagram-report.pdf".
    message.attachments.push_back({*pages, reportactions::kPDFMime,
                                   platform::format(reportactions::kAttachmentName, d ? d->nameAsFile() : std::string("diagram"))});
    std::weak_ptr<kivReportViewController> weak = self();
    // The attachment names are taken while the message is at hand, because the callback receives
    // only the result and an error text. If the screen is gone by then, the result is dropped.
    mailer->compose(message, [weak, mailer, names = platform::services::attachmentNames(message)](
                                 platform::services::MailResult result, const std::string& error) {
        if (auto s = weak.lock()) {
            // The member lets go of the composer here; the callback's own capture keeps it valid
            // for the next call.
            s->reportMailer_.reset();
            s->mailComposeController(result, *mailer, names, error);
        }
    });
}

void kivReportViewController::printDiagramm(bool, bool) {
    const auto& pages = curator()->pages();
    if (!pages || pages->empty()) {
        showNoPDFData();
        return;
    }
    dismissOptions();
    // The shared print finisher prints the data with the diagram's name as the job name.
    setPwIsLandscape(!curator()->isPortrait());
    // The data and the orientation must both be in place before the base class is called, which
    // gets no arguments.
    setWaitedData(*pages);
    // This is the base class's overload without arguments, not the two-argument method being
    // overridden here.
    kivRootViewController::printDiagramm();
}
