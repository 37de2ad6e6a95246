#pragma once
// The object-link card: three links to the card's object in the application's own scheme,
// each with a row that copies it to the general pasteboard (the last copied row is checked).
//
//   short   "plenvio://local/ID:<id>"            - always leads back; for a diagram the id of
//                                                   the object it is the drill-down of, and "/"
//   medium  "plenvio://local" + one segment per level, outermost first: ".<n>" for a level with
//           a list number, else "/<escaped name>"; a diagram adds a final "/"
//   full    "plenvio://local" + "/<escaped name>" per level; a diagram adds a final "/"
//
// Levels: the object (for a diagram, the object it is the drill-down of), then the parent of
// each level's diagram, up to a level lying in the root diagram, which adds nothing. Every
// level is taken, however deep: a path cut short would lead to another object or none. A chain
// that never reaches the root (parents that loop, in damaged data) gives no path links.
//
// A name is escaped by safeLinkString ("/" "&slash;", "." "&dot;", "?" "&quest;", "_" "&low;",
// space "_", line feed "&nl;"), then percent-encoded: "%", "&" and every character a URL path
// may not hold, so the resolver (which percent-decodes first, then undoes the escapes) gets
// the name back whatever it holds. The resolver takes the first object of a diagram with the
// number, or with the name ignoring case. A list number that another object of the diagram
// holds first (data from elsewhere) gives way to the name; a name that an earlier object holds
// too (the same, or differing only in case), or an empty one, gives way to the identifier:
// "/ID:<id>" then opens the path at that level and the levels inside it follow, so every path
// link leads back to its object, and every link that led back before reads as it did.
// The root diagram and a card without object show "No link" in all three.
// The links are built once, when the page is made. An object a link names by id that has not
// been saved yet (a new one) is saved then, so the id exists and the link leads back whenever
// it is used; where it cannot be saved, the links that need the id read "No link".
// Keeps the host without owning it.
#include <memory>
#include <string>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;

inline constexpr const char* ObjectLinkDisplayCellIdentifier = "linkDisplayCell";
inline constexpr const char* ObjectLinkCopyCellIdentifier = "linkCopyCell";

class kivCardkivURLLinkController : public platform::ui::TableViewController {
public:
    enum Section : long { SectionShort = 0, SectionMedium = 1, SectionFull = 2 };

    // initWithDelegate:
    explicit kivCardkivURLLinkController(std::weak_ptr<kivCardDelegate> host);

    // A name as one path segment of a link, before percent-encoding.
    static std::string safeLinkString(const std::string& name);
    // The segment as it goes into a link: safeLinkString, percent-encoded.
    static std::string linkSegment(const std::string& name);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    const std::string& shortLink() const { return shortLink_; }
    const std::string& mediumLink() const { return mediumLink_; }
    const std::string& fullLink() const { return fullLink_; }
    const std::string& link(long section) const;

    long numberOfSections(platform::ui::TableView& tableView) override { return 3; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override { return 2; }
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override {
        return indexPath.row == 0 && indexPath.section != SectionShort ? 70 : 45;
    }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    void buildLinks();

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::string shortLink_, mediumLink_, fullLink_;
};
