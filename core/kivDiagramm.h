#pragma once
// The diagram: a record of type 1 that holds objects and links and is the drill-down of its
// parent object. The class keeps the process-wide cache of diagrams in memory.
#include "core/kivObject.h"

class kivDiagramm : public kivObject {
public:
    std::string codingClassName() const override { return "kivDiagramm"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;

    // ---- cache and loading ----
    static void addDiagrammToCache(const std::shared_ptr<kivDiagramm>& d);
    static void saveDiagramms();
    static void releaseDiagramms();
    static std::shared_ptr<kivDiagramm> loadByID(uint64_t id);
    static std::shared_ptr<kivDiagramm> loadByObjectID(uint64_t id);
    std::shared_ptr<kivObject> objectByID(uint64_t id);

    // ---- contents ----
    const std::vector<std::shared_ptr<kivObject>>& kivObjects();
};
