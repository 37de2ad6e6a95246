#pragma once
// What the report list and the report editor ask of the screen that opened them (the report
// screen). The screens hold their delegate weakly and change the curator's shared report
// list in place.
#include <memory>

class kivReportCurator;
class kivReportDescription;

class kivReportSelectDelegate {
public:
    virtual ~kivReportSelectDelegate() = default;
    virtual const std::shared_ptr<kivReportCurator>& curator() = 0;
    virtual void dismissReportSelection(bool animated) = 0;
    virtual void selectReport(const std::shared_ptr<kivReportDescription>& report) = 0;
    virtual void editReport(const std::shared_ptr<kivReportDescription>& report) = 0;
    virtual void deleteReport(const std::shared_ptr<kivReportDescription>& report) = 0;
};

class kivReportEditDelegate {
public:
    virtual ~kivReportEditDelegate() = default;
    virtual const std::shared_ptr<kivReportCurator>& curator() = 0;
    virtual std::shared_ptr<kivReportDescription> editedReport() = 0;
    virtual void dismissReportEditing() = 0;
};
