#pragma once
// The document-file screen: the files in the Documents folder, to send, open or delete.
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivRootViewController;

class kivFilesController : public platform::ui::ViewController {
public:
    // The screen for a main screen; `showLast` selects the newest file.
    static std::shared_ptr<kivFilesController> initWithDelegate(const std::shared_ptr<kivRootViewController>& delegate,
                                                                 bool showLast);
};
