#pragma once
// A realistic diagram whose names hold what other programs' readers trip over: separators,
// quotes and line breaks, a carriage return, a tab, a control character (an exchange import
// brings such names into the store), markup, and letters outside Latin-1 with an emoji. The
// tests of every file the application writes for others (CSV, XML, HTML, OPML, the diagram
// PDF, the calendar file) build it, read their file back with a real parser and compare every
// name with what that format promises to keep of it.
#include <memory>
#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"

namespace strangenames {

inline const std::vector<std::string>& names() {
    static const std::vector<std::string> all = {
        "a, \"b\"\nc",          // a separator, quotes, a line feed
        "carriage\rreturn",     // a bare carriage return
        "tab\tstop",            //
        "start\x01" "control",  // U+0001
        "R&D <draft>",          // markup
        "\"quoted\" alone",     // quotes without a separator
        "Ünïcødé 漢字 😀",       // outside Latin-1, and an emoji
    };
    return all;
}

// The diagram's own name and its objects' descriptions are strange too.
inline const std::string kDiagramName = "R&D <draft>; \"v2\"\x01";
inline const std::string kURL = "https://example.com/plan?team=R&D&v=2";

// Without the control characters but tab, line feed and carriage return: what XML keeps.
inline std::string withoutControls(const std::string& text, bool keepCR = true) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t' && c != '\n' && (c != '\r' || !keepCR)) || u == 0x7F) continue;
        out += c;
    }
    return out;
}

struct Diagram {
    std::shared_ptr<kivDiagramm> root;
    std::vector<std::shared_ptr<kivObject>> objects;  // the root's, in list order, one per name
    std::shared_ptr<kivObject> linked;                // the one with an outside address
    std::shared_ptr<kivObject> holder;                // the one with a drill-down
    std::shared_ptr<kivDiagramm> drillDown;           // named after its holder, as a new one is
    std::vector<std::shared_ptr<kivObject>> inner;    // the drill-down's, in list order

    // Every object, each followed by its drill-down's: the order of a tree walk.
    std::vector<std::shared_ptr<kivObject>> walk() const {
        std::vector<std::shared_ptr<kivObject>> out;
        for (const auto& o : objects) {
            out.push_back(o);
            if (o == holder) out.insert(out.end(), inner.begin(), inner.end());
        }
        return out;
    }
};

inline std::shared_ptr<kivObject> place(const std::shared_ptr<kivDiagramm>& d, const std::string& name, int order) {
    auto o = kivObject::kivObjectByType(ObjectTypeCommonProcess);
    o->setName(name);
    o->setRect(platform::Rect{60.0 + 260.0 * ((order - 1) % 3), 100.0 + 200.0 * ((order - 1) / 3), 220, 140});
    o->setListOrderDirect(order);
    d->addObject(o, true);
    return o;
}

// Fills `root` (named kDiagramName) and saves it, so every record has its identifier: one
// object per name, each described by the next name and linked to the next object; the first
// has an outside address, the last a drill-down with two described objects of its own (one
// with a CR LF line end, as a name from another system brings).
inline Diagram build(const std::shared_ptr<kivDiagramm>& root) {
    Diagram out;
    out.root = root;
    root->setName(kDiagramName);
    const auto& all = names();
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto o = place(root, all[i], static_cast<int>(i) + 1);
        o->setDescription(all[(i + 1) % all.size()]);
        if (!out.objects.empty()) root->addLink(kivLink::createWithFrom(out.objects.back(), o));
        out.objects.push_back(o);
    }
    root->save();
    out.linked = out.objects.front();
    out.linked->setLinkRef(kURL);
    out.holder = out.objects.back();
    out.holder->addDrillDownUsing(0);
    out.drillDown = out.holder->drillDown();
    out.inner.push_back(place(out.drillDown, "Step 1: a, \"b\"\r\nc", 1));
    out.inner.push_back(place(out.drillDown, "Step 2 \x01 漢字 <i>", 2));
    out.inner[0]->setDescription(all[3]);
    out.inner[1]->setDescription(all[1]);
    out.drillDown->addLink(kivLink::createWithFrom(out.inner[0], out.inner[1]));
    out.drillDown->save();
    root->save();
    return out;
}

}  // namespace strangenames
