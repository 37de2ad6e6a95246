#pragma once
// Folder (501): a collection of work whose drill-down holds the contents. It finds its
// drill-down by GUID (several folders may show one diagram), may keep versions of its
// contents, may be shared through the cloud, and may carry a timing that summarises them.
//
// Invariants:
// - The type stays 501; a folder is a skip class (no flow) and never hidden.
// - `versions` is absent or holds at least two records, ordered by order number; record 0 names
//   the current drill-down. Each version diagram's holder id is the folder's id.
// - `altCount` holds the sharing mode: 0 none, 1 catalog, 2 versions.
#include "core/kivObject.h"

class kivFolderVersion;

class kivFolder : public kivObject {
public:
    // Its rows of the type table and its archive name (core/ObjectTypes.h).
    static void registerType();
    using VersionList = std::vector<std::shared_ptr<kivFolderVersion>>;

    std::string codingClassName() const override { return "kivFolder"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    void setKivType(int32_t t) override;
    bool isSkipClass() override { return true; }
    bool isHidden() const { return false; }
    void checkSelf() {}

    // ---- identity and drill-down ----
    void copyFinished(const std::shared_ptr<kivObject>& made) override;
    OptString stringA() override { return kivDrillDownGUID(); }
    OptString kivDrillDownGUID();
    void setKivDrillDownGUID(const OptString& guid) override;
    uint64_t drillDownID() override;
    OptString kivRefGUID() override;
    std::string folderName() override { return name_.value_or(""); }
    void deleteDrillDown() override;

    // ---- sharing ----
    static std::string folderSyncModeDesc(int32_t mode);
    static std::string folderSyncModeDetail(int32_t mode);
    int32_t syncMode() { return static_cast<int32_t>(altCount_); }
    void setSyncMode(int32_t mode);

    // ---- the folder's own timing ----
    bool isShowTiming() override { return !isFlagA_; }
    void setIsShowTiming(bool v);
    using kivObject::isTimingPress;
    bool isTimingPress(const platform::Point& p, const platform::Rect& r) override;
    platform::Rect timingRectFor(const platform::Rect& r) override;

    // ---- drawing (objects/kivFolder_drawing.cpp) ----
    using kivObject::draw;
    using kivObject::drawPreview;
    void draw(platform::gfx::Context& ctx, const platform::Rect& r) override;
    void drawPreview(platform::gfx::Context& ctx, const platform::Point& at, double scale,
                     const platform::Point& shift) override;
    platform::Rect contentRectFor(const platform::Rect& r) override;
    void drawIcon(platform::gfx::Context& ctx, const platform::Rect& r) override;
    // The state the colours follow: a hidden timing shows only a failure, a running folder
    // keeps the base colours.
    int32_t drawingState();
    bool isTiming() const;
    bool isUseTiming() const { return isTiming(); }
    void setIsTiming(bool v);
    void setIsUseTiming(bool v) override;

    // ---- versions ----
    const std::optional<VersionList>& versions() const { return versions_; }
    void setVersions(const std::optional<VersionList>& v) { versions_ = v; }
    bool isHaveVersions() const { return versions_.has_value(); }
    bool loadObjectLink(const std::shared_ptr<kivObjectLink>& link) override;
    void insertVersion(const std::shared_ptr<kivFolderVersion>& v);
    std::shared_ptr<kivFolderVersion> addVersion();
    void moveVersionFrom(int64_t from, int64_t to);
    void resetDrillDown();
    void deleteVersionAtIndex(int64_t index);
    void deleteVersion(const std::shared_ptr<kivFolderVersion>& version);
    std::shared_ptr<kivDiagramm> diagrammForVersion(int64_t index);

    // ---- persistence ----
    void save() override;
    // A folder with versions stays among its diagram's unsaved members: each save writes the
    // versions and their diagrams.
    bool hasUnsavedRows() const override { return versions_.has_value() || kivObject::hasUnsavedRows(); }
    int64_t unsavedRowCount() const override;
    void deleteFromBase() override;
    void encodeDrillDownWithCoder(platform::KeyedArchiver& coder) override;
    void decodeDrillDownWithCoder(platform::KeyedUnarchiver& coder) override;
    void clearIDFullStep(bool full, TreeWalk& walk) override;

    // ---- walks: the base walk, then every version diagram but the drill-down ----
    void hierarchySaveStep(TreeWalk& walk) override;
    void hierarchySetFlagStep(uint64_t flags, TreeWalk& walk) override;
    void hierarchyFindObjectStep(uint64_t id, std::shared_ptr<kivObject>& found, TreeWalk& walk) override;
    void hierarchyFindCopyStep(const std::shared_ptr<kivObject>& source, std::shared_ptr<kivObject>& found,
                               TreeWalk& walk) override;
    void hierarchyLinkObjectStep(const std::shared_ptr<kivObject>& root, TreeWalk& walk) override;
    void hierarchyReassignStep(TreeWalk& walk) override;
    void hierarchyReplaceIDsStep(int32_t kind, const RegistryIDMap& map, TreeWalk& walk) override;
    void usedCalendarsStep(RecordSet<kivCalendar>& set, TreeWalk& walk) override;
    void usedWorkResourcesStep(RecordSet<kivWorkResource>& set, TreeWalk& walk) override;
    void usedMaterialResourcesStep(RecordSet<kivMaterialResource>& set, TreeWalk& walk) override;
    void usedLocationsStep(RecordSet<kivLocation>& set, TreeWalk& walk) override;
    void addFolderDiagrammToStep(std::vector<std::shared_ptr<kivDiagramm>>& list, TreeWalk& walk) override;
    // The version diagrams other than the drill-down, loaded on demand.
    std::vector<std::shared_ptr<kivDiagramm>> otherVersionDiagramms();

private:
    // Hands a diagram this folder gives up to another folder that shows it, or lets it go.
    void handOver(const std::shared_ptr<kivDiagramm>& d);
    std::optional<VersionList> versions_;
};
