#pragma once
// The local copy of a cloud document's diagram: the diagram with the document's GUID that this
// installation shows, never a version's diagram while the GUID also names a current one.
#include <memory>

#include "core/Vocabulary.h"

class kivDiagramm;

namespace cloudlocalcopy {

// Among the diagrams stored with `guid`: the first that is no folder's version (the root, a
// nested diagram, or the drill-down a folder shows); else the first version diagram (a
// document of a version has only that). Nothing when no diagram has the GUID.
std::shared_ptr<kivDiagramm> localCopyOf(const OptString& guid);

}  // namespace cloudlocalcopy
