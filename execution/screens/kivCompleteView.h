#pragma once
// The completion overlay: a transparent full-screen view over the diagram or Gantt screen
// naming the diagrams completed since the last overlay, newest first, with a jump to each
// (but the first) and to the next active diagram. Building it empties the completion
// manager's lists. A touch outside its buttons closes it: it slides up by its own height
// and removes itself.
#include <cstdint>
#include <memory>

#include "platform/ui/views/View.h"

class kivCompleteViewDelegate {
public:
    virtual ~kivCompleteViewDelegate() = default;
    // Shows the diagram with that identifier.
    virtual void showDiagramm(uint64_t diagramId) = 0;
};

class kivCompleteView : public platform::ui::View {
public:
    // `frame`: the host's bounds.
    explicit kivCompleteView(const platform::Rect& frame);

    kivCompleteViewDelegate* kivDelegate() const { return kivDelegate_; }
    void setKivDelegate(kivCompleteViewDelegate* d) { kivDelegate_ = d; }

    // A row button was tapped: shows its diagram through the delegate, then closes.
    void showDiagramm(uint64_t diagramId);
    void close();

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

    // Accessibility identifiers of the parts, for tests and the test driver.
    static constexpr const char* kPanelID = "complete.panel";
    static constexpr const char* kTitleID = "complete.title";
    static constexpr const char* kNextTitleID = "complete.next";

private:
    void build(const platform::Rect& frame);

    kivCompleteViewDelegate* kivDelegate_ = nullptr;  // unretained
    bool closing_ = false;
};
