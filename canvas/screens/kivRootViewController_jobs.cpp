// The jobs of a main screen: export, import, print, project analysis and the user guide. The
// producer runs on the job thread (holding the model lock); the job machine's 0.7 s poll sees
// it done and finishes the job here on the main thread. The screen keeps itself alive through
// the job (the job holds it), as it would through its poll timer.
#include <filesystem>
#include <new>

#include "canvas/screens/kivRootViewController.h"
#include "canvas/screens/kivWaitScreen.h"
#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/kivDiagramm.h"
#include "core/screens/AppServices.h"
#include "exchange/DiagramFile.h"
#include "exchange/ImportQueue.h"
#include "exchange/kivLntArchiver.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/SafeFileName.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/services/mail/MailNote.h"
#include "platform/services/print/PrintController.h"
#include "platform/services/share/ShareSheet.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/AlertController.h"
#include "reports/DiagramOpml.h"
#include "reports/DiagramPdfDocument.h"

namespace {

constexpr const char* kOk = "Ok";
constexpr const char* kReportsTitle = "Reports";
constexpr const char* kNoPDFData = "No PDF data.";
constexpr const char* kCantSavePVN = "Can't save PVN file";
constexpr const char* kCantSaveOPML = "Can't save OPML file";
constexpr const char* kCantSaveLNT = "Can't save LNT file";
constexpr const char* kCantImportFile = "Can't import file";
constexpr const char* kFileImported = "File imported";
constexpr const char* kImportOutOfMemory = "There was not enough memory to import the file.";
constexpr const char* kImportFailed = "The import failed: %@";
// The file, then where its copy is: the folder holding it and its entry's name.
constexpr const char* kImportedNote = "“%@” was imported as a copy into “%@ › %@”.";
constexpr const char* kCSVTitle = "CSV export";
constexpr const char* kNoCSVData = "No CSV data.";
constexpr const char* kXMLTitle = "XML export";
constexpr const char* kNoXMLData = "No XML data.";
constexpr const char* kHTMLTitle = "HTML export";
constexpr const char* kNoHTMLData = "No HTML data.";
constexpr const char* kMailTitle = "Mail";
constexpr const char* kMailCanceled = "Mail canceled";
constexpr const char* kMailNotSent = "Mail not sent";
constexpr const char* kPVNMailBody = "Plenvio export file<br>diagram: <b>%@</b><br><i>%@</i><br>";
// The body of the mailed PDF, CSV, XML and HTML exports.
constexpr const char* kExportMailBody = kPVNMailBody;
constexpr const char* kOPMLMailBody = "Plenvio OPML export file<br>diagram: <b>%@</b><br><i>%@</i><br>";
constexpr const char* kPVNMime = "application/data";
constexpr const char* kOPMLMime = "text/x-opml";
constexpr const char* kPrintFailed = "FAILED! due to error in domain %@ with error code %ld";
constexpr const char* kWaitMessage = "";

constexpr const char* kPDF = "pdf";
constexpr const char* kPVD = "pvd";
constexpr const char* kLNT = "lnt";
constexpr const char* kOPML = "opml";
constexpr const char* kCSV = "csv";
constexpr const char* kXML = "xml";
constexpr const char* kHTML = "html";

// What the note after an import says: the file and where its copy now is (the folder holding
// the new entry, and the entry's name); empty when the imported diagram cannot be found.
std::string importedNote(uint64_t id, const std::string& fileName) {
    auto imported = kivDiagramm::loadByID(id);
    auto entry = imported ? imported->parent() : nullptr;
    auto holder = entry ? entry->diagramm() : nullptr;
    auto folder = holder ? holder->parent() : nullptr;
    if (!entry || !folder) return {};
    return platform::format(platform::localized(kImportedNote), fileName, folder->safeName(), entry->safeName());
}

std::string documentPath(const std::shared_ptr<kivDiagramm>& d, const char* extension) {
    const std::string name = d ? d->nameAsFile() : platform::safeFileName("");
    return (std::filesystem::path(AppDelegate_Base::applicationDocumentsDirectory()) / (name + "." + extension)).string();
}

}  // namespace

// ---- starting ----

void kivRootViewController::clearWayForJob(bool isSend) {
    if (!isSend) {
        dismissOptions();
    } else if (platform::ui::Device::isTablet() && presentPopover_) {
        dismissOptions();
    } else if (presentedViewController()) {
        dismissViewController(false);
    }
}

bool kivRootViewController::startJob(int32_t code, bool isSend) {
    clearWayForJob(isSend);
    if (dataFor_ != JobNone) return false;
    isDataReady_ = false;
    waitedData_.reset();
    dataFor_ = code;
    waitScreen_ = kivWaitScreen::startWithMessage(kWaitMessage);
    return true;
}

void kivRootViewController::runProducer(int32_t code) {
    auto self = std::dynamic_pointer_cast<kivRootViewController>(shared_from_this());
    platform::Jobs::shared().submit(
        [self, code] {
            switch (code) {
                case JobSendPDF:
                case JobPrint: self->makePDF(); break;
                case JobSendPVN:
                case JobSavePVN: self->makePVN(); break;
                case JobSendOPML:
                case JobSaveOPML: self->makeOPML(); break;
                case JobImportPVN: self->importPVN(); break;
                case JobImportFile:
                    self->importFile();
                    // Off the waiting list once it ended, unless a quit cut it short.
                    if (self->pwString_)
                        ImportQueue::shared().ended(*self->pwString_,
                                                    self->pwID_ == 0 && platform::Jobs::shared().isStopping());
                    break;
                case JobSaveLNT: self->makeLNT(); break;
                case JobAnalyseAsProject: self->runAnalyseAsProject(); break;
                case JobRestoreUserGuide: self->runRestoreUserGuide(); break;
                case JobSendCSV: self->makeCSV(); break;
                case JobSendXML: self->makeXML(); break;
                case JobSendHTML: self->makeHTML(); break;
                default: break;
            }
            // Set after the data, whatever the producer made, so the overlay always goes.
            self->isDataReady_ = true;
        },
        [self] { self->dataTimerCheck(); });
}

void kivRootViewController::wmSendPDF(bool drillDowns, bool landscape) {
    if (!startJob(JobSendPDF, true)) return;
    pwIsDrillDown_ = drillDowns;
    pwIsLandscape_ = landscape;
    auto d = AppDelegate_Base::sharedDelegate();
    pwIsAddBlank_ = d && d->isAddSecondPage();
    runProducer(JobSendPDF);
}

void kivRootViewController::wmPrintDiagramm(bool drillDowns, bool landscape) {
    if (!startJob(JobPrint, false)) return;
    pwIsDrillDown_ = drillDowns;
    pwIsLandscape_ = landscape;
    pwIsAddBlank_ = false;
    runProducer(JobPrint);
}

void kivRootViewController::wmSendPVN() {
    if (startJob(JobSendPVN, true)) runProducer(JobSendPVN);
}

void kivRootViewController::wmSavePVN() {
    if (startJob(JobSavePVN, false)) runProducer(JobSavePVN);
}

void kivRootViewController::wmSendOPML() {
    if (!startJob(JobSendOPML, true)) return;
    pwString_.reset();
    runProducer(JobSendOPML);
}

void kivRootViewController::wmSaveOPML() {
    if (startJob(JobSaveOPML, false)) runProducer(JobSaveOPML);
}

void kivRootViewController::wmImportPVN(const std::string& path) {
    if (!startJob(JobImportPVN, false)) return;
    pwString_ = path;
    pwID_ = 0;
    runProducer(JobImportPVN);
}

void kivRootViewController::wmImportFile(const std::string& path) {
    if (!startJob(JobImportFile, false)) return;
    pwString_ = path;
    pwID_ = 0;
    runProducer(JobImportFile);
}

void kivRootViewController::wmSaveLNT() {
    if (startJob(JobSaveLNT, false)) runProducer(JobSaveLNT);
}

void kivRootViewController::wmAnalyseAsProject() {
    if (startJob(JobAnalyseAsProject, false)) runProducer(JobAnalyseAsProject);
}

void kivRootViewController::wmRestoreUserGuide() {
    if (!startJob(JobRestoreUserGuide, false)) return;
    // The guide's own diagrams are rebuilt: the Desktop is shown meanwhile.
    if (diagramm_ && diagramm_->isSystemObject()) showDiagramm(1);
    runProducer(JobRestoreUserGuide);
}

void kivRootViewController::wmSendCSV(uint64_t encoding) {
    if (!startJob(JobSendCSV, true)) return;
    pwString_.reset();
    pwEncoding_ = encoding;
    runProducer(JobSendCSV);
}

void kivRootViewController::wmSendXML() {
    if (!startJob(JobSendXML, true)) return;
    pwString_.reset();
    runProducer(JobSendXML);
}

void kivRootViewController::wmSendHTML() {
    if (!startJob(JobSendHTML, true)) return;
    pwString_.reset();
    runProducer(JobSendHTML);
}

// ---- producers (job thread) ----

void kivRootViewController::makePDF() {
    if (diagramm_) waitedData_ = DiagramPdfDocument::makePDFData(*diagramm_, pwIsDrillDown_, pwIsLandscape_, pwIsAddBlank_);
}

void kivRootViewController::makePVN() {
    if (diagramm_) waitedData_ = DiagramFile::makePVNData(*diagramm_);
}

void kivRootViewController::makeLNT() {
    if (!diagramm_) return;
    kivLntArchiver archiver(documentPath(diagramm_, kLNT), false);
    // Empty data only marks success; the archiver wrote the file itself.
    if (archiver.exportDiagram(diagramm_)) waitedData_ = std::vector<uint8_t>{};
}

void kivRootViewController::makeOPML() {
    if (!diagramm_) return;
    const std::string text = OPMLFullString(*diagramm_);
    waitedData_ = std::vector<uint8_t>(text.begin(), text.end());
}

void kivRootViewController::importPVN() {
    if (pwString_) pwID_ = DiagramFile::importPVNFile(*pwString_);
}

void kivRootViewController::importFile() {
    if (!pwString_) return;
    // A failure that escapes the import (memory that ran out) still ends it, said as a failure,
    // so that the file leaves the waiting list instead of staying marked as under way.
    try {
        pwID_ = DiagramFile::importFile(*pwString_);
    } catch (const std::bad_alloc&) {
        pwID_ = 0;
        AppDelegate_Base::reportShared(*pwString_ + ": " + kImportOutOfMemory);
    } catch (const std::exception& e) {
        pwID_ = 0;
        AppDelegate_Base::reportShared(*pwString_ + ": " + platform::format(kImportFailed, std::string(e.what())));
    }
}

void kivRootViewController::runAnalyseAsProject() {
    if (diagramm_) diagramm_->tocAnalyseAsProject();
}

void kivRootViewController::runRestoreUserGuide() {
    if (auto d = AppDelegate_Base::sharedDelegate()) d->restoreUserGuide();
}

// ---- the poll and the finishers (main thread) ----

void kivRootViewController::dataTimerCheck() {
    if (!isDataReady_) return;
    if (waitScreen_) {
        waitScreen_->close();
        waitScreen_.reset();
    }
    runFinisher(dataFor_);
    dataFor_ = JobNone;
    // A file handed over while this job ran waited for it.
    ImportQueue::shared().startNext();
}

void kivRootViewController::runFinisher(int32_t code) {
    switch (code) {
        case JobSendPDF: sendPDF(); break;
        case JobPrint: printDiagramm(); break;
        case JobSendPVN: sendPVNData(); break;
        case JobSavePVN: savePVNData(); break;
        case JobSendOPML: sendOPMLData(); break;
        case JobSaveOPML: saveOPMLData(); break;
        case JobImportPVN: importPVNNext(); break;
        case JobImportFile: importFileNext(); break;
        case JobSaveLNT: saveLNTData(); break;
        case JobAnalyseAsProject: analyseAsProjectNext(); break;
        case JobRestoreUserGuide: restoreUserGuideNext(); break;
        case JobSendCSV: sendCSVData(); break;
        case JobSendXML: sendXMLData(); break;
        case JobSendHTML: sendHTMLData(); break;
        default: break;
    }
}

void kivRootViewController::showAlert(const std::string& title, const std::string& message) {
    platform::ui::AlertView alert(platform::localized(title), message, platform::localized(kOk));
    alert.show();
}

bool kivRootViewController::writeDataFile(const char* extension, const std::string& failTitle,
                                          const std::optional<std::string>& failMessage) {
    const std::string path = documentPath(diagramm_, extension);
    const std::string fileName = std::filesystem::path(path).filename().string();
    // A producer that made nothing writes nothing: an empty file would pass for an export.
    if (waitedData_ && !waitedData_->empty()) {
        auto st = platform::AtomicFile::write(path, *waitedData_);
        if (st) return true;
        // The data was made; the folder did not take it. Say why, not that there was no data.
        platform::log::error("cannot write " + path + ": " + st.error);
        showAlert(failTitle, errortext::make(errortext::kExportNotWritten, fileName,
                                             std::filesystem::path(path).parent_path().string(),
                                             errortext::reason(st.code, st.error)));
        return false;
    }
    showAlert(failTitle, failMessage ? platform::localized(*failMessage) : fileName);
    return false;
}

void kivRootViewController::saveDataFile(const char* extension, const std::string& failTitle) {
    if (writeDataFile(extension, failTitle, std::nullopt)) openFiles(true);
}

void kivRootViewController::mailDataFile(const char* extension, const std::string& failTitle, const std::string& noData) {
    // The file stays in the Documents folder; the message carries it as the command says.
    if (!writeDataFile(extension, failTitle, noData)) return;
    const std::string name = std::string("file.") + extension;
    mailData(platform::services::ShareSheet::mimeTypeForFile(name).c_str(), extension, kExportMailBody);
}

void kivRootViewController::sendPDF() { mailDataFile(kPDF, kReportsTitle, kNoPDFData); }
void kivRootViewController::savePVNData() { saveDataFile(kPVD, kCantSavePVN); }
void kivRootViewController::saveOPMLData() { saveDataFile(kOPML, kCantSaveOPML); }
void kivRootViewController::sendCSVData() { mailDataFile(kCSV, kCSVTitle, kNoCSVData); }
void kivRootViewController::sendXMLData() { mailDataFile(kXML, kXMLTitle, kNoXMLData); }
void kivRootViewController::sendHTMLData() { mailDataFile(kHTML, kHTMLTitle, kNoHTMLData); }

void kivRootViewController::saveLNTData() {
    if (waitedData_) {
        openFiles(true);
    } else {
        showAlert(kCantSaveLNT, "");
    }
}

void kivRootViewController::mailData(const char* mimeType, const char* extension, const char* bodyFormat) {
    if (!diagramm_) return;
    mailComposer_ = platform::services::MailComposer::make();
    // Mail is composed only when it can go, and only with something to attach.
    if (!mailComposer_ || !mailComposer_->canSendMail() || !waitedData_ || waitedData_->empty()) {
        mailComposer_.reset();
        showAlert(kMailTitle, platform::localized(kMailNotSent));
        return;
    }
    platform::services::MailMessage message;
    message.subject = diagramm_->name().value_or("");
    // The names are text in an HTML body.
    message.body = platform::format(platform::localized(bodyFormat), kivObject::safeXMLString(diagramm_->name().value_or("")),
                                    kivObject::safeXMLString(diagramm_->description().value_or("")));
    message.bodyIsHTML = true;
    message.attachments.push_back({*waitedData_, mimeType, diagramm_->nameAsFile() + "." + extension});
    auto self = std::dynamic_pointer_cast<kivRootViewController>(shared_from_this());
    auto composer = mailComposer_;
    mailComposer_->compose(message, [self, composer, names = platform::services::attachmentNames(message)](
                                        platform::services::MailResult result, const std::string& error) {
        self->mailComposer_.reset();
        self->mailComposeController(result, *composer, names, error);
    });
}

void kivRootViewController::sendPVNData() { mailData(kPVNMime, kPVD, kPVNMailBody); }
void kivRootViewController::sendOPMLData() { mailData(kOPMLMime, kOPML, kOPMLMailBody); }

void kivRootViewController::mailComposeController(platform::services::MailResult result,
                                                  const platform::services::MailComposer& composer,
                                                  const std::vector<std::string>& attachments, const std::string& error) {
    using platform::services::MailResult;
    switch (result) {
        case MailResult::Sent: return;
        case MailResult::Cancelled: showAlert(kMailTitle, platform::localized(kMailCanceled)); return;
        case MailResult::Saved:
        case MailResult::Failed: showAlert(kMailTitle, platform::services::mailNote(result, composer, attachments, error)); return;
    }
    showAlert(kMailTitle, platform::localized(kMailNotSent));
}

void kivRootViewController::printDiagramm() {
    if (!waitedData_ || waitedData_->empty()) {
        showAlert(kReportsTitle, platform::localized(kNoPDFData));
        return;
    }
    auto printer = platform::services::PrintController::make();
    printController_ = printer;
    printer->printInfo.outputType = platform::services::PrintOutputType::General;
    printer->printInfo.jobName = diagramm_ ? diagramm_->name().value_or("") : std::string();
    printer->printInfo.orientation =
        pwIsLandscape_ ? platform::services::PrintOrientation::Landscape : platform::services::PrintOrientation::Portrait;
    printer->printingItem = *waitedData_;
    // The print panel points at the options button on the tablet.
    printer->sourceBarButtonItem = itemForPopover();
    auto self = std::dynamic_pointer_cast<kivRootViewController>(shared_from_this());
    printer->present([self](bool completed, const std::optional<platform::services::PrintError>& error) {
        self->printController_.reset();
        if (!completed && error) {
            platform::log::error(platform::format(kPrintFailed, error->domain, static_cast<int64_t>(error->code)));
        }
    });
    waitedData_.reset();
}

// A failed import says so, as any import does.
void kivRootViewController::importPVNNext() { importFileNext(); }

void kivRootViewController::importFileNext() {
    const std::string name = pwString_ ? std::filesystem::path(*pwString_).filename().string() : std::string();
    if (pwID_ != 0) {
        // The copy is shown; the note says it is one, and where it lives.
        const std::string note = importedNote(pwID_, name);
        showDiagramm(pwID_);
        if (!note.empty()) showAlert(kFileImported, note);
        return;
    }
    // The reason was reported where the import failed; the user learns which file it was.
    showAlert(kCantImportFile, name);
}

void kivRootViewController::restoreUserGuideNext() {
    auto delegate = AppDelegate_Base::sharedDelegate();
    if (!delegate) return;
    auto folder = delegate->systemFolder(SystemGUIDUserGuide);
    if (!folder || !folder->haveDrillDown()) return;
    auto guide = folder->drillDown();
    if (!guide) return;
    const auto& objects = guide->kivObjects();
    if (!objects.empty() && objects.front()->haveDrillDown()) {
        if (auto first = objects.front()->drillDown()) {
            showDiagramm(first->kivID());
            return;
        }
    }
    showDiagramm(guide->kivID());
}
