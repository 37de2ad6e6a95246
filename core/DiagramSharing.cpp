#include "core/DiagramSharing.h"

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

DiagramSharing*& registered() {
    static DiagramSharing* answer = nullptr;
    return answer;
}

}  // namespace

DiagramSharing& diagramSharing() {
    static NoSharing none;
    DiagramSharing* answer = registered();
    return answer ? *answer : none;
}

void registerDiagramSharing(DiagramSharing* sharing) { registered() = sharing; }
