#pragma once
// The diagram screen: a canvas of the diagram in a zooming scroll view, with its toolbar.
#include "canvas/screens/kivRootViewController.h"

class kivDiagViewController : public kivRootViewController {
public:
    int64_t rootViewType() const override;
};
