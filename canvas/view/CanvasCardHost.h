#pragma once
// The canvas as the host of the object card and of the timing control. The card and the
// timing hosts keep their delegate as a non-owning reference, so the canvas hands them this
// small object, which it owns and which passes every call on to the canvas.
//
// A separate object rather than the canvas itself: the card's optional undoManager stays
// unanswered here (the canvas records a card's link changes itself, through linkDidAdded and
// linkWillDeleted), while the canvas answers its undo menu with its own manager.
#include <cstdint>
#include <memory>

#include "inspector/kivCardDelegate.h"
#include "inspector/kivTimingDelegate.h"

class kivDiagView;

class CanvasCardHost : public kivCardDelegate, public kivTimingDelegate {
public:
    explicit CanvasCardHost(kivDiagView& canvas) : canvas_(canvas) {}

    // The edited object (for the card and for the timing control).
    std::shared_ptr<kivObject> object() override;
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

    void dismissTiming() override;
    void updateTiming() override;
    void showTimingDetail() override;

private:
    kivDiagView& canvas_;
};
