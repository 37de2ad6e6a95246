/*
 * Declares a view controller that stores an element, a mode and a shared host at construction, so
 * that loadView can build the panel from them later.
 */
#pragma once
// The tablet popover's content: a buffer-hint panel of 320 x 150 points.
#include <cstdint>

#include "platform/ui/controllers/ViewController.h"
#include "scheduling/screens/TOCHintHost.h"

class kivDiagTOCWarnController : public platform::ui::ViewController {
public:
    kivDiagTOCWarnController(HintedElement object, int64_t mode, std::shared_ptr<TOCHintHost> view);

    void loadView() override;

    const HintedElement& object() const { return object_; }
    int64_t mode() const { return mode_; }

private:
    HintedElement object_;
    int64_t mode_;
    std::shared_ptr<TOCHintHost> parent_;
};
