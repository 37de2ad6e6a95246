#pragma once
// Proxy (401): stands for a master object, which may live in another diagram. altCount holds
// the master's id; the master itself is looked up on first use. Proxies join flows across
// diagrams: a master starts no earlier than its proxies with inputs are reached, and each such
// proxy completes when its master is done (kivProxyWatch keeps the pairs).
#include <atomic>

#include "core/kivObject.h"

class kivProxy : public kivObject {
public:
    // Its rows of the type table and its archive name (core/ObjectTypes.h).
    static void registerType();
    std::string codingClassName() const override { return "kivProxy"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    void setKivType(int32_t t) override;

    // ---- master ----
    // The master, looked up by altCount when unset; a master that cannot be found is dropped.
    std::shared_ptr<kivObject> master();
    void setMaster(const std::shared_ptr<kivObject>& object);
    // Sets the master unless the proxy depends on it; read master() to learn whether it took.
    void setNewMaster(const std::shared_ptr<kivObject>& object);
    void setMaster(uint64_t objectID, uint64_t diagramID);
    // The master's current id while it is set, else the stored one.
    uint64_t altCount() override;
    // Mirrors the master's completion onto the proxy's top-level run of that mode.
    void checkFromMaster(int32_t mode);
    using kivObject::dependsOn;
    bool dependsOn(const std::shared_ptr<kivObject>& other, std::vector<std::shared_ptr<kivObject>>& visited,
                   std::unordered_set<const kivObject*>& seen) override;
    // Without a master a proxy takes no part in the flow.
    bool isSkipClass() override { return !master(); }
    int32_t kivTypeClass() override;
    void addAssignment(const std::shared_ptr<kivAssignment>&) override {}
    void setDiagramm(const std::shared_ptr<kivDiagramm>& d) override;
    void addToWatch();
    void hierarchyLinkObjectStep(const std::shared_ptr<kivObject>& root, TreeWalk& walk) override;
    void copyFinished(const std::shared_ptr<kivObject>& made) override;
    void deleteFromBase() override;

    // ---- run overrides: proxies work on top-level runs only ----
    using kivObject::runWithPort;
    using kivObject::setStartDate;
    void runWithPort(int64_t port, const OptDate& date, int32_t mode, const OptString& context) override;
    void setStartDate(const OptDate& date, bool check, int32_t mode, const OptString& context) override;
    void deleteTiming(const std::shared_ptr<kivTiming>& t) override;

    // ---- drawing (execution/kivProxy_drawing.cpp) ----
    using kivObject::draw;
    using kivObject::isTimingPress;
    void draw(platform::gfx::Context& ctx, const platform::Rect& r) override;
    platform::Rect contentRectFor(const platform::Rect& r) override;
    platform::Rect nameRect() override;
    platform::Rect descriptionRect() override;
    void drawIcon(platform::gfx::Context& ctx, const platform::Rect& r) override;
    void drawTiming(platform::gfx::Context&, const platform::Rect&) override {}
    bool isTimingPress(const platform::Point&, const platform::Rect&) override { return false; }
    bool isDrillDownPress(const platform::Point& p) override;

private:
    // The end the proxy takes from a done master: the master's end, never before own start.
    OptDate masterEnd(const std::shared_ptr<kivTiming>& own, const std::shared_ptr<kivTiming>& masters);
    // The proxy's content rect before the room for the badge is taken off.
    platform::Rect fullContentRectFor(const platform::Rect& r);

    std::weak_ptr<kivObject> master_;
    // A look at the watch is scheduled on the main thread and has not run yet.
    std::atomic<bool> watchAsked_{false};
};
