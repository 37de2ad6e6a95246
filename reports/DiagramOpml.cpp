// The diagram as an OPML 2.0 outline: every object an outline element in list order, an
// object's drill-down its children, to any depth.
#include "core/kivDiagramm.h"
#include "platform/foundation/text/Format.h"
#include "reports/DiagramOpml.h"

namespace diagramopml {
constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\">\n<head>\n";
constexpr const char* kTitle = "<title>%@</title>\n";
constexpr const char* kBody = "</head>\n<body>\n%@</body>\n</opml>\n";
}  // namespace diagramopml

std::string OPMLFullString(kivDiagramm& diagramm) {
    std::string text = diagramopml::kHead;
    if (const auto name = diagramm.name()) text += platform::format(diagramopml::kTitle, kivObject::safeXMLString(*name));
    return text + platform::format(diagramopml::kBody, diagramm.OPMLString());
}
