#pragma once
// The diagram's part of the cloud merge: the catalog merge of a diagram's folders, the
// replacement of a diagram by a newer incoming one, the replacement map for the screens, the
// diagram cache of an incoming tree, and handing a shared-folders placeholder's diagram to
// the real folder once that arrives. The cloud coordinator is its one caller.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/Vocabulary.h"

class kivDiagramm;
class kivObject;

class CloudMerge {
public:
    // A replacement map: a replaced diagram's kivID to the diagram that replaces it.
    using ReplaceMap = std::unordered_map<uint64_t, std::shared_ptr<kivDiagramm>>;

    // Reconciles the diagram's folders with the incoming diagram's folders.
    static void syncAsCatalogWith(kivDiagramm& diagramm, const std::shared_ptr<kivDiagramm>& incoming);
    // Replaces the diagram by the incoming one when that one is newer.
    static void syncAsVersionWith(kivDiagramm& diagramm, const std::shared_ptr<kivDiagramm>& incoming);
    // Replaces the diagram by the incoming one, which was found to be the current state by
    // other means than its date.
    static void replaceWithCloudCopy(kivDiagramm& diagramm, const std::shared_ptr<kivDiagramm>& incoming);
    static void findRepacePairs(kivDiagramm& diagramm, const std::shared_ptr<kivDiagramm>& incoming, ReplaceMap& map);
    static void makeReplaceNotification(const ReplaceMap& map);
    // Adds the diagram and the drill-downs of its objects other than folders, all the way
    // down, to the diagram cache (YES) or takes them out (NO).
    static void inCache(kivDiagramm& diagramm, bool add);
    static bool isFolderFromSharedFolders(const std::shared_ptr<kivObject>& folder);
    // Whether two folders agree in every attribute a catalog document carries of a folder (those
    // the catalog merge copies); where they stand, how they show and when they changed aside.
    static bool sameCatalogAttributes(const std::shared_ptr<kivObject>& a, const std::shared_ptr<kivObject>& b);
    // Hands a shared-folders placeholder's diagram with that GUID to the real folder.
    static void checkSharedFoldersForDiagram(const OptString& guid);
};
