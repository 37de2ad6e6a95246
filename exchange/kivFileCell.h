#pragma once
// One row of the file manager: the file's icon, path, date and size, and, while the row is
// selected, its buttons (share and delete; import for diagram archives and exchange files).
// The buttons are made on first use; they act on the list screen, held weakly, with the
// cell's entry.
#include <memory>
#include <string>

#include "platform/ui/controls/Button.h"
#include "platform/ui/tables/TableViewCell.h"

class kivOptionsFilesController;

// A file of the Documents folder as the list shows it.
struct FileListEntry {
    std::string path;          // relative to the Documents folder ("sub/name.pdf")
    double lastModDate = 0;    // seconds since 1970
    std::string ex;            // the extension in lower case
    std::string size;          // the size text
};

class kivFileCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "kivFileCell";
    kivFileCell();
    // A reused cell of the identifier, else a new one.
    static std::shared_ptr<kivFileCell> cellForTable(platform::ui::TableView& table);

    const FileListEntry& file() const { return file_; }
    // Shows the entry; the buttons follow the row's selection at once.
    void setFile(const FileListEntry& file);
    // Shows the buttons of a selected row (fading in after 0.3 s when animated), hides them
    // otherwise.
    void showButtons(bool selected, bool animated);
    // Whether the entry offers the import button (diagram archives and exchange files).
    static bool isImportable(const std::string& ex);
    // The icon's name for an extension.
    static std::string iconName(const std::string& ex);

    std::weak_ptr<kivOptionsFilesController> filesController;

    platform::ui::Label& fileName() { return *fileName_; }
    platform::ui::Label& fileDate() { return *fileDate_; }
    platform::ui::Label& fileSize() { return *fileSize_; }
    // Nothing until first shown.
    platform::ui::Button* shareButton() const { return shareButton_.get(); }
    platform::ui::Button* deleteButton() const { return deleteButton_.get(); }
    platform::ui::Button* importButton() const { return importButton_.get(); }

    void layoutSubviews() override;

private:
    void makeButtons();
    void shareAction();
    void importAction();
    void deleteAction();

    FileListEntry file_;
    std::shared_ptr<platform::ui::ImageView> fileIcon_;
    std::shared_ptr<platform::ui::Label> fileName_, fileDate_, fileSize_;
    std::shared_ptr<platform::ui::Button> shareButton_, deleteButton_, importButton_;
};
