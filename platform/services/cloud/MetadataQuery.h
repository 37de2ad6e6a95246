#pragma once
// A search over a cloud container's files that stays live: start() gathers the files
// (oldest content change first) and posts kMetadataQueryDidFinishGatheringNotification on
// the main loop; afterwards every change in the container gathers again and posts
// kMetadataQueryDidUpdateNotification, until stop(). The sender of both is the query.
// Main thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/services/cloud/CloudContainer.h"

namespace platform::services {

inline constexpr const char* kMetadataQueryDidFinishGatheringNotification = "MetadataQueryDidFinishGatheringNotification";
inline constexpr const char* kMetadataQueryDidUpdateNotification = "MetadataQueryDidUpdateNotification";

class MetadataQuery : public std::enable_shared_from_this<MetadataQuery> {
public:
    // `folder`: relative to the container's root; empty searches all of it.
    static std::shared_ptr<MetadataQuery> make(std::shared_ptr<CloudContainer> container, std::string folder = {}) {
        return std::shared_ptr<MetadataQuery>(new MetadataQuery(std::move(container), std::move(folder)));
    }
    ~MetadataQuery();

    // False when the container has no folder (no account).
    bool start();
    void stop();
    bool isStarted() const { return started_; }
    bool isGathering() const { return gathering_; }
    const std::vector<CloudItem>& results() const { return results_; }

private:
    MetadataQuery(std::shared_ptr<CloudContainer> container, std::string folder)
        : container_(std::move(container)), folder_(std::move(folder)) {}
    class Watch;
    void gathered(bool first);

    std::shared_ptr<CloudContainer> container_;
    std::string folder_;
    std::vector<CloudItem> results_;
    std::shared_ptr<Watch> watch_;
    bool started_ = false;
    bool gathering_ = false;
};

}  // namespace platform::services
