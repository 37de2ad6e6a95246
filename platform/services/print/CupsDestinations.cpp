/*
 * Lists the CUPS queues and sends PDF files to them. Both methods use the default CUPS connection,
 * and both free the arrays CUPS allocated before they return, so nothing is kept between calls.
 */
#include "platform/services/print/CupsDestinations.h"

#include <cups/cups.h>

#include <algorithm>

namespace platform::services {

std::vector<PrintDestination> CupsDestinations::destinations() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<PrintDestination> out;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& d = dests[i];
        // A queue's saved option sets (instances) print to the same queue: the queue is listed once.
        if (d.instance != nullptr || d.name == nullptr) continue;
        PrintDestination dest;
        dest.name = d.name;
        const char* info = cupsGetOption("printer-info", d.num_options, d.options);
        // An empty info text counts as missing, and the location stands in for it.
        if (info == nullptr || *info == '\0') info = cupsGetOption("printer-location", d.num_options, d.options);
        if (info != nullptr) dest.description = info;
        dest.isDefault = d.is_default != 0;
        out.push_back(std::move(dest));
    }
    cupsFreeDests(count, dests);
    // The default queue moves to the front and the others keep their order: A, B (default), C
    // becomes B, A, C.
    std::stable_partition(out.begin(), out.end(), [](const PrintDestination& d) { return d.isDefault; });
    return out;
}

std::optional<PrintError> CupsDestinations::print(const std::string& pdfFile, const PrintJob& job) {
    cups_option_t* options = nullptr;
    int count = 0;
    const std::string copies = std::to_string(std::max(job.copies, 1));
    // Adding an option may reallocate the array and returns the new count, so both are carried
    // from call to call. CUPS copies the strings.
    count = cupsAddOption("copies", copies.c_str(), count, &options);
    count = cupsAddOption("orientation-requested", job.orientation == PrintOrientation::Landscape ? "4" : "3", count,
                          &options);
    if (job.outputType == PrintOutputType::Grayscale) count = cupsAddOption("print-color-mode", "monochrome", count, &options);
    if (job.pageRange && job.pageRange->length > 0) {
        // The range counts pages from 0, CUPS from 1 with both ends included: location 2, length 3
        // becomes 3-5. A length of 0 adds no option.
        const std::string ranges = std::to_string(job.pageRange->location + 1) + "-" +
                                   std::to_string(job.pageRange->location + job.pageRange->length);
        count = cupsAddOption("page-ranges", ranges.c_str(), count, &options);
    }
    const std::string title = job.title.empty() ? "Document" : job.title;
    const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, job.destination.c_str(), pdfFile.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    // Job id 0 means failure; any other id means the job was accepted, not that it is already
    // printed.
    if (id == 0) return PrintError{kPrintErrorDomainCups, static_cast<int>(cupsLastError()), cupsLastErrorString()};
    return std::nullopt;
}

}  // namespace platform::services
