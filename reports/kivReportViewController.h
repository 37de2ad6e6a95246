#pragma once
// The report screen: the report list and the shown report.
#include "canvas/screens/kivRootViewController.h"

class kivReportViewController : public kivRootViewController {
public:
    int64_t rootViewType() const override;
};
