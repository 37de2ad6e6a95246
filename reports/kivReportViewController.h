#pragma once
// The report screen: the report list and the shown report. Its curator builds the report
// over the screen's diagram; the CSV, XML and HTML export jobs take their text from it.
#include <memory>

#include "canvas/screens/kivRootViewController.h"

class kivReportCurator;

class kivReportViewController : public kivRootViewController {
public:
    int64_t rootViewType() const override;

    // The screen's report builder, made on first use over the screen's diagram.
    const std::shared_ptr<kivReportCurator>& curator();

    // Export job bodies (job thread): the curator's text, CSV in the chosen encoding, XML and
    // HTML in UTF-8. No text, or a text the encoding cannot hold, leaves empty data, which
    // the finisher reports without writing a file.
    void makeCSV() override;
    void makeXML() override;
    void makeHTML() override;

private:
    std::shared_ptr<kivReportCurator> curator_;
};
