#pragma once
// The card that edits the name of a folder version.
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"
class kivCardDelegate;
class kivFolderVersion;
class kivCardVersionController : public platform::ui::TableViewController {
public:
    // initWithVersion:delegate:
    kivCardVersionController(std::shared_ptr<kivFolderVersion> version, std::weak_ptr<kivCardDelegate> host);

    const std::shared_ptr<kivFolderVersion>& version() const { return version_; }
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::shared_ptr<kivFolderVersion> version_;
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
