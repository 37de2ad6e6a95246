#include <cups/cups.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/services/print/CupsPrintController.h"

using namespace platform;
using namespace platform::services;

namespace {

// Three pages of different widths, so a page can be told by its size.
std::vector<std::uint8_t> threePages() {
    gfx::PdfContext pdf({0, 0, 100, 200});
    for (double width : {100.0, 150.0, 300.0}) {
        pdf.beginPage({0, 0, width, 200});
        pdf.setFillColor(gfx::Color::black());
        pdf.fillRect({10, 10, 20, 20});
    }
    return pdf.finish();
}

struct Outcome {
    std::optional<bool> completed;
    std::optional<PrintError> error;
};

Outcome run(PrintController& controller) {
    Outcome out;
    controller.present([&](bool completed, const std::optional<PrintError>& error) {
        out.completed = completed;
        out.error = error;
    });
    RunLoop::main().runUntilIdle();
    return out;
}

TEST(Print, WithoutAPrintServiceThePagesOfTheRangeGoToDocuments) {
    // A print service that is not there: nothing leaves the machine.
    cupsSetServer((std::filesystem::path(Paths::temporaryFolder()) / "no-cups.sock").c_str());
    CupsPrintController controller;
    EXPECT_TRUE(controller.isPrintingAvailable());
    EXPECT_EQ(controller.printerName(), std::nullopt);
    controller.printInfo.jobName = "Plan: Q1/Q2";
    controller.printInfo.orientation = PrintOrientation::Landscape;
    controller.printingItem = threePages();
    controller.pageRange = PageRange{1, 2};
    Outcome out = run(controller);
    cupsSetServer(nullptr);
    ASSERT_EQ(out.completed, true) << (out.error ? out.error->localizedDescription : "");
    std::filesystem::path saved = controller.savedPath();
    EXPECT_EQ(saved.parent_path(), Paths::documentsFolder());
    EXPECT_EQ(saved.extension(), ".pdf");
    auto bytes = FileManager::contents(saved.string());
    ASSERT_TRUE(bytes);
    auto doc = gfx::PdfDocument::fromData(*bytes.value);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_DOUBLE_EQ(doc->pageSize(0).width, 150);
    EXPECT_DOUBLE_EQ(doc->pageSize(1).width, 300);
}

TEST(Print, FailuresCarryADomainAndCode) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> pdf;
        std::optional<PageRange> range;
        const char* domain;
        int code;
    };
    const Case cases[] = {
        {"not a PDF", {'n', 'o'}, std::nullopt, kPrintErrorDomainDocument, 1},
        {"range past the end", threePages(), PageRange{3, 2}, kPrintErrorDomainDocument, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CupsPrintController controller(false);
        controller.printingItem = c.pdf;
        controller.pageRange = c.range;
        Outcome out = run(controller);
        EXPECT_EQ(out.completed, false);
        ASSERT_TRUE(out.error);
        EXPECT_EQ(out.error->domain, c.domain);
        EXPECT_EQ(out.error->code, c.code);
        EXPECT_TRUE(controller.savedPath().empty());
    }
}

}  // namespace
