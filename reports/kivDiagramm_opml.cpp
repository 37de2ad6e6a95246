// The diagram as an OPML 2.0 outline: every object an outline element in list order, an
// object's drill-down its children, to any depth.
#include "core/kivDiagramm.h"
#include "platform/foundation/text/Format.h"

namespace diagramopml {
constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\">\n<head>\n";
constexpr const char* kTitle = "<title>%@</title>\n";
constexpr const char* kBody = "</head>\n<body>\n%@</body>\n</opml>\n";
}  // namespace diagramopml

std::string kivDiagramm::OPMLFullString() {
    std::string text = diagramopml::kHead;
    if (name_) text += platform::format(diagramopml::kTitle, safeXMLString(*name_));
    return text + platform::format(diagramopml::kBody, OPMLString());
}
