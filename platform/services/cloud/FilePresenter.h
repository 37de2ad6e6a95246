#pragma once
// An object that shows (or owns) items of a cloud container and wants to hear of changes
// others make to them. The container calls these on its own delivery thread, one call at a
// time; presenters that touch the model hand the work to the main loop themselves.
#include <functional>
#include <string>

namespace platform::services {

// Another version of a file: a conflict copy or a kept version.
struct FileVersion {
    std::string url;           // where the version's content is
    std::string originalPath;  // the file it is a version of
    double modificationDate = 0;
    bool isConflict = false;   // left by a sync tool beside the file
    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

class FilePresenter {
public:
    virtual ~FilePresenter() = default;
    // The item presented: a file, or a folder whose whole tree is presented.
    virtual std::string presentedItemURL() const = 0;

    virtual void presentedSubitemDidChange(const std::string& url) { (void)url; }
    virtual void presentedSubitemDidAppear(const std::string& url) { (void)url; }
    virtual void presentedSubitemDidMove(const std::string& from, const std::string& to) { (void)from, (void)to; }
    // Called after the item is gone; call completion (with an empty error) when done.
    virtual void accommodatePresentedSubitemDeletion(const std::string& url,
                                                     std::function<void(const std::string& error)> completion) {
        (void)url;
        completion({});
    }
    virtual void presentedSubitemDidGainVersion(const std::string& url, const FileVersion& version) { (void)url, (void)version; }
    virtual void presentedSubitemDidLoseVersion(const std::string& url, const FileVersion& version) { (void)url, (void)version; }
    virtual void presentedSubitemDidResolveConflictVersion(const std::string& url, const FileVersion& version) {
        (void)url, (void)version;
    }
    virtual void presentedItemDidGainVersion(const FileVersion& version) { (void)version; }
    virtual void presentedItemDidLoseVersion(const FileVersion& version) { (void)version; }
    virtual void presentedItemDidResolveConflictVersion(const FileVersion& version) { (void)version; }
};

}  // namespace platform::services
