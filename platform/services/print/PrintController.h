#pragma once
// Printing a PDF: the print info (job name, orientation), the PDF, an optional page range,
// and a completion that says whether it was printed, with an error (domain and code) when
// it failed. The standard controller shows the print panel (the CUPS queues, the number of
// copies, Print and Cancel) and, with no queue, saves the PDF into the Documents folder.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class BarButtonItem;
}

namespace platform::services {

inline constexpr const char* kPrintErrorDomainCups = "CUPS";
inline constexpr const char* kPrintErrorDomainFile = "File";
inline constexpr const char* kPrintErrorDomainDocument = "Document";

enum class PrintOrientation { Portrait = 0, Landscape = 1 };
enum class PrintOutputType { General = 0, Photo = 1, Grayscale = 2 };

struct PrintInfo {
    std::string jobName;
    PrintOrientation orientation = PrintOrientation::Portrait;
    PrintOutputType outputType = PrintOutputType::General;
};

// Pages from `location` (0 = the first page), `length` pages.
struct PageRange {
    int location = 0;
    int length = 0;
};

struct PrintError {
    std::string domain;
    int code = 0;
    std::string localizedDescription;
};

class PrintController {
public:
    using Completion = std::function<void(bool completed, const std::optional<PrintError>& error)>;
    using Factory = std::function<std::shared_ptr<PrintController>()>;

    virtual ~PrintController() = default;
    virtual bool isPrintingAvailable() = 0;
    // Runs the job; the completion comes on the main loop.
    virtual void present(Completion completion) = 0;

    PrintInfo printInfo;
    std::vector<std::uint8_t> printingItem;  // the PDF
    std::optional<PageRange> pageRange;
    // Where the panel points on the tablet (the screen's options button); none: the middle of
    // the screen.
    std::shared_ptr<ui::BarButtonItem> sourceBarButtonItem;

    static std::shared_ptr<PrintController> make();
    static void setFactory(Factory factory);
};

}  // namespace platform::services
