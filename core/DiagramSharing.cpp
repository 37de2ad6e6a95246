/*
 * Answers for diagram sharing when no service is registered: it reports that sharing is off and
 * ignores every other call, so callers need no test for a missing service.
 */
#include "core/DiagramSharing.h"

#include "core/RegisteredAnswer.h"

namespace {

class NoSharing final : public DiagramSharing {
public:
    void start() override {}
    bool isActive() override { return false; }
    bool isOn() override { return false; }
    void shareDiagram(const std::shared_ptr<kivDiagramm>&) override {}
    void unshareDiagram(const std::shared_ptr<kivDiagramm>&) override {}
    void saveCompleted() override {}
    void pause() override {}
    void resume() override {}
};

}  // namespace

DiagramSharing& diagramSharing() {
    // Static, because the returned reference must outlive this call.
    static NoSharing none;
    return RegisteredAnswer<DiagramSharing>::orStandIn(none);
}

void registerDiagramSharing(DiagramSharing* sharing) { RegisteredAnswer<DiagramSharing>::set(sharing); }
