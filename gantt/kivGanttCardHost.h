#pragma once
// The Gantt screen as the host of its object cards. The card protocol names `diagramm` for
// the focus row's diagram, which the screen already uses for the diagram it shows, so the
// screen answers the protocol through this small forwarder that it owns; a card outliving the
// screen finds its host gone (the card keeps it weakly).
#include "inspector/kivCardDelegate.h"

class kivGanttViewController;

class kivGanttCardHost : public kivCardDelegate {
public:
    explicit kivGanttCardHost(kivGanttViewController& screen) : screen_(screen) {}

    std::shared_ptr<kivObject> object() override;
    std::shared_ptr<kivTiming> timing() override;
    std::shared_ptr<kivDiagramm> diagramm() override;
    void dismissCard() override;
    void needModalCard(bool editing, int32_t stage) override;
    bool isModalCard() override;
    void selectedObjectType(int32_t type) override;
    void transformObjectType(int32_t type) override;
    void objectChanged() override;
    void objectChangedWithDelay(double seconds) override;
    void drillDown() override;
    void drillDownVersion(int64_t version) override;
    void rollUp() override;
    void showDiagrammFor(const std::shared_ptr<kivObject>& obj) override;
    void update() override;
    void linkDidAdded(const std::shared_ptr<kivLink>& link) override;
    void linkWillDeleted(const std::shared_ptr<kivLink>& link) override;
    void analyseAsProject() override;
    void layersDidChanged() override;

private:
    kivGanttViewController& screen_;
};
