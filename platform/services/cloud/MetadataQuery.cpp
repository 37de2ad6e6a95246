/*
 * Keeps a result list in step with a container's folder. start() registers a Watch as file
 * presenter and queues the first gathering on the main loop; a change the Watch hears queues
 * another. Both end in gathered(), which runs the whole search again and posts a notification.
 * Queued blocks hold the query weakly and check started_, so a block that runs while the query is
 * stopped or gone does nothing.
 */
#include "platform/services/cloud/MetadataQuery.h"

#include <filesystem>

#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/RunLoop.h"

namespace platform::services {

// Hears of the container's changes for the query and hands them to the main loop.
class MetadataQuery::Watch : public FilePresenter {
public:
    Watch(std::weak_ptr<MetadataQuery> query, std::string url) : query_(std::move(query)), url_(std::move(url)) {}
    std::string presentedItemURL() const override { return url_; }
    void presentedSubitemDidChange(const std::string&) override { update(); }
    void presentedSubitemDidAppear(const std::string&) override { update(); }
    void presentedSubitemDidMove(const std::string&, const std::string&) override { update(); }
    void accommodatePresentedSubitemDeletion(const std::string&, std::function<void(const std::string&)> done) override {
        update();
        done({});
    }

private:
    void update() {
        // started_ is read inside the block, so it counts as it stands when the search would run,
        // not when the change came.
        dispatchMain([query = query_] {
            if (auto q = query.lock(); q && q->started_) q->gathered(false);
        });
    }
    std::weak_ptr<MetadataQuery> query_;
    std::string url_;
};

MetadataQuery::~MetadataQuery() {
    if (watch_) container_->removeFilePresenter(watch_.get());
}

bool MetadataQuery::start() {
    if (started_) return true;
    auto root = container_->containerURL();
    if (!root) return false;
    started_ = true;
    gathering_ = true;
    std::string url = folder_.empty() ? *root : (std::filesystem::path(*root) / folder_).string();
    watch_ = std::make_shared<Watch>(weak_from_this(), url);
    container_->addFilePresenter(watch_);
    std::weak_ptr<MetadataQuery> weak = weak_from_this();
    // Queued rather than run here, so start() returns with isGathering() still true and the caller
    // can add its observer before the first notification.
    dispatchMain([weak] {
        if (auto q = weak.lock(); q && q->started_) q->gathered(true);
    });
    return true;
}

void MetadataQuery::stop() {
    started_ = false;
    gathering_ = false;
    if (watch_) container_->removeFilePresenter(watch_.get());
    watch_.reset();
}

void MetadataQuery::gathered(bool first) {
    results_ = container_->search(folder_);
    gathering_ = false;
    NotificationCenter::defaultCenter().post(
        first ? kMetadataQueryDidFinishGatheringNotification : kMetadataQueryDidUpdateNotification, this);
}

}  // namespace platform::services
