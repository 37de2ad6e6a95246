#pragma once
// The Gantt screen: the diagram as a Gantt chart.
#include "canvas/screens/kivRootViewController.h"

class kivGanttViewController : public kivRootViewController {
public:
    int64_t rootViewType() const override;
};
