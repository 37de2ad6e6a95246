#pragma once
// One version of a folder's contents: an object link of type 2, owned by the folder, naming
// the diagram the folder can show. Order number 0 is the folder's current drill-down.
//
// Slots: linkID / linkGUID the version diagram, strParm the name, intParm the order number,
// floatParm1 the version date (seconds since 1970, 0 for none).
#include "core/kivObjectLink.h"

class kivDiagramm;

class kivFolderVersion : public kivObjectLink {
public:
    static std::shared_ptr<kivFolderVersion> create();
    void init() override;
    // A new version naming the same diagram (by id and GUID) without holding it; dirty.
    static std::shared_ptr<kivFolderVersion> createWithVersion(const kivFolderVersion& other);
    std::shared_ptr<kivFolderVersion> copy() const;

    std::string codingClassName() const override { return "kivFolderVersion"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;
    void prepareToSave() override;
    void save() override;

    const OptString& name() const { return strParm(); }
    void setName(const OptString& name);
    int64_t orderNo() const { return intParm(); }
    void setOrderNo(int64_t orderNo);
    std::optional<double> versionDate() const;
    void setVersionDate(const std::optional<double>& date);

    // The version diagram, loaded on first use by id, then by GUID.
    std::shared_ptr<kivDiagramm> diagramm();
    void setDiagramm(const std::shared_ptr<kivDiagramm>& d);
    // The loaded diagram only; loads nothing.
    const std::shared_ptr<kivDiagramm>& loadedDiagramm() const { return diagramm_; }

    // A version this installation kept of its own state when a newer shared document
    // replaced it (named "My version: DATE"): shared documents leave it out; its diagram goes
    // up once as a document of its own (other installations file it as a cloud version).
    bool isLocalVersion() const;
    // A version the cloud merge made of a state that came in beside a newer local one (its
    // name holds "iCloud:"); its diagram has GUIDs of its own and is never uploaded.
    bool isCloudVersion() const;
    // A record of this installation's own (a local or a cloud version): shared documents leave
    // it out, and each installation keeps its own list of them.
    bool isKeptOnThisSide() const { return isLocalVersion() || isCloudVersion(); }

    std::string safeName() const;
    std::string dateString() const;

private:
    void adopt(const std::shared_ptr<kivDiagramm>& d);
    std::shared_ptr<kivDiagramm> diagramm_;
};
