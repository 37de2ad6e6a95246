#include "reports/kivReportViewController.h"

#include "core/kivDiagramm.h"
#include "platform/foundation/text/TextEncoding.h"
#include "reports/kivReportCurator.h"

namespace reportscreen {

std::vector<uint8_t> encoded(const std::optional<std::string>& text, uint64_t encodingNumber) {
    if (!text) return {};
    auto encoding = platform::stringEncodingFromNumber(encodingNumber);
    if (!encoding) return {};
    return platform::encodeString(*text, *encoding).value_or(std::vector<uint8_t>{});
}

}  // namespace reportscreen

// SEAM: kivReportViewController::rootViewType (the report screen is not built yet: the base screen, of its own type)
int64_t kivReportViewController::rootViewType() const { return RootViewTypeReport; }

const std::shared_ptr<kivReportCurator>& kivReportViewController::curator() {
    if (!curator_) {
        curator_ = std::make_shared<kivReportCurator>();
        curator_->setDiagramm(diagramm());
    }
    return curator_;
}

void kivReportViewController::makeCSV() {
    setWaitedData(reportscreen::encoded(curator()->csvFormat(), pwEncoding()));
}

void kivReportViewController::makeXML() {
    setWaitedData(reportscreen::encoded(curator()->xmlFormat(), kUTF8Encoding));
}

void kivReportViewController::makeHTML() {
    setWaitedData(reportscreen::encoded(curator()->htmlFormat(), kUTF8Encoding));
}
