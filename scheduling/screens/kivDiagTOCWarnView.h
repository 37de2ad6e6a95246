#pragma once
// The phone's hint container: a dark toolbar with the hint panel that slides up from the
// bottom of the diagram screen; a touch above it closes the hint without removing it.
#include <cstdint>
#include <memory>

#include "platform/ui/views/View.h"
#include "scheduling/screens/TOCHintHost.h"

namespace platform::ui {
class Toolbar;
}
class kivDiagTOCWarnDisplayView;

class kivDiagTOCWarnView : public platform::ui::View {
public:
    // Two-phase: make() builds the container, its toolbar and panel, and slides it in.
    static std::shared_ptr<kivDiagTOCWarnView> make(const platform::Rect& frame, HintedElement object, int64_t mode,
                                                    std::shared_ptr<TOCHintHost> view);
    explicit kivDiagTOCWarnView(const platform::Rect& frame);

    // Slides the container out and removes it.
    void close();
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

    const std::shared_ptr<kivDiagTOCWarnDisplayView>& panel() const { return panel_; }

private:
    HintedElement object_;
    int64_t mode_ = 0;
    std::shared_ptr<TOCHintHost> parent_;
    std::shared_ptr<platform::ui::Toolbar> toolbar_;
    std::shared_ptr<kivDiagTOCWarnDisplayView> panel_;
};
