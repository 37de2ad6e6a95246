/*
 * Builds the input of the report tests and reads the exported results back, so that tests can
 * compare parsed values instead of raw text. A test derived from the fixture fills the root
 * diagram, makes a report from field types and gets a curator that joins the two. What the curator
 * exports then goes through the XML, HTML or PDF reader. The document wrappers own what the C
 * libraries allocate, so nodes taken from a document are valid only while its wrapper lives.
 */
#pragma once
// Report fixtures: a launched store, small diagram trees, reports made of field types, and
// real readers of the outputs (an RFC 4180 CSV reader, libxml2, poppler).
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <poppler.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "reports/kivReportCurator.h"
#include "tests/common/CsvReader.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"

namespace reporttest {

// An aggregate with defaults, so a test names just what it needs: {ReportFieldName} is a field
// with format 0 that skips no rows.
struct FieldSpec {
    int32_t type;
    int64_t format = 0;
    bool skipEmpty = false;
    bool skipPresent = false;
};

// The report is not added to the curator's list; a test that needs it there does so itself. Fields
// keep the order of the specs, as each new field is appended and then set up through back().
inline std::shared_ptr<kivReportDescription> makeReport(const std::string& name, int32_t structType,
                                                        std::initializer_list<FieldSpec> fields) {
    auto r = std::make_shared<kivReportDescription>();
    r->setName(name);
    r->setStructType(structType);
    for (const auto& f : fields) {
        r->addFieldOfType(f.type);
        r->fields().back()->setFormat(f.format);
        r->fields().back()->setIsSkipRowWhenEmpty(f.skipEmpty);
        r->fields().back()->setIsSkipRowWhenPresent(f.skipPresent);
    }
    return r;
}

// A real timing (mode 0) or plan timing (mode 1) on the object.
inline std::shared_ptr<kivTiming> giveTiming(const std::shared_ptr<kivObject>& o, int32_t mode, OptDate start,
                                             OptDate end, float progress = 0) {
    auto t = std::make_shared<kivTiming>(o);
    t->setMode(mode);
    t->setStartDirect(start);
    t->setEndDirect(end);
    t->setProgress(progress);
    // Any mode other than 0 is attached as the plan timing, so the mode stored in the timing and
    // the slot it sits in agree just for 0 and 1.
    if (mode == 0) o->setRealTiming(t);
    else o->setPlanTiming(t);
    return t;
}

// A store and a curator over a diagram named "Plan".
class ReportTest : public coretest::CoreTest {
protected:
    void SetUp() override {
        // The base goes first, because the diagram is made in the store it sets up.
        CoreTest::SetUp();
        root = modeltest::diagram("Plan");
    }

    // An object with a list number, placed left to right.
    std::shared_ptr<kivObject> add(const std::shared_ptr<kivDiagramm>& d, const std::string& name, int64_t order) {
        // The list number also gives the place: order 0 stands at x = 40 and order 2 at 440, so
        // the order in the list and from left to right are the same.
        auto o = modeltest::add(d, ObjectTypeCommonProcess, name,
                                platform::Rect{40.0 + 200.0 * static_cast<double>(order), 100, 130, 90});
        o->setListOrderDirect(order);
        return o;
    }

    // Each call replaces the curator, so a reference from an earlier call is no longer valid.
    // Without a diagram the root is used. The diagram is set before the report.
    kivReportCurator& curatorFor(const std::shared_ptr<kivReportDescription>& r,
                                 std::shared_ptr<kivDiagramm> d = nullptr) {
        curator = std::make_unique<kivReportCurator>();
        curator->setDiagramm(d ? d : root);
        curator->setReport(r);
        return *curator;
    }

    std::shared_ptr<kivDiagramm> root;
    std::unique_ptr<kivReportCurator> curator;
};

// ---- CSV: the RFC 4180 reader (tests/common/CsvReader.h) ----
using csvread::readCSV;

// ---- XML and HTML through libxml2 ----
struct XmlDoc {
    // Owned by this struct and freed with it, along with every node taken from it. Pass the struct
    // on by its unique_ptr: a copy would free the same document again.
    xmlDocPtr doc = nullptr;
    ~XmlDoc() {
        if (doc) xmlFreeDoc(doc);
    }
    // Null when the text could not be parsed, so a test checks the root before it looks for
    // elements.
    xmlNodePtr root() const { return doc ? xmlDocGetRootElement(doc) : nullptr; }
};

inline std::unique_ptr<XmlDoc> parseXML(const std::string& text) {
    auto d = std::make_unique<XmlDoc>();
    // Without the recover option the parser gives no document for text that is not well-formed, so
    // a root that is not null also proves that the export is well-formed XML. Nothing is fetched
    // from the network.
    d->doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "report.xml", "UTF-8",
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    return d;
}

inline std::unique_ptr<XmlDoc> parseHTML(const std::string& text) {
    auto d = std::make_unique<XmlDoc>();
    // Unlike the XML reader, this one repairs what it reads and adds the html and body elements a
    // fragment lacks. A root therefore does not prove correct markup, and elements are best looked
    // up with all() rather than by a fixed path.
    d->doc = htmlReadMemory(text.data(), static_cast<int>(text.size()), "report.html", "UTF-8",
                            HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    return d;
}

inline std::string name(xmlNodePtr n) { return n ? reinterpret_cast<const char*>(n->name) : ""; }

// Looks at direct children only and passes over text and comments. An empty tag accepts any
// element; a null parent gives an empty list.
inline std::vector<xmlNodePtr> elements(xmlNodePtr parent, const std::string& tag = "") {
    std::vector<xmlNodePtr> out;
    if (!parent) return out;
    for (xmlNodePtr c = parent->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && (tag.empty() || name(c) == tag)) out.push_back(c);
    return out;
}

// Every element of the tag below the node, in document order.
inline void collect(xmlNodePtr n, const std::string& tag, std::vector<xmlNodePtr>& out) {
    for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        // Added before its children are visited, which gives the document order. The search goes
        // on inside a match, so for a b within a b both are found, the outer first. The starting
        // node itself is not tested.
        if (name(c) == tag) out.push_back(c);
        collect(c, tag, out);
    }
}
inline std::vector<xmlNodePtr> all(xmlNodePtr n, const std::string& tag) {
    std::vector<xmlNodePtr> out;
    collect(n, tag, out);
    return out;
}

inline std::string content(xmlNodePtr n) {
    if (!n) return {};
    // Joins the text of all nodes below with entities resolved, so "R&amp;D" reads as "R&D". The
    // library allocates the string, so it is copied before it is freed.
    xmlChar* c = xmlNodeGetContent(n);
    std::string s = c ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return s;
}

// A missing attribute and an empty one both give an empty string; hasAttribute() tells them apart.
inline std::string attribute(xmlNodePtr n, const char* attr) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(attr));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

inline bool hasAttribute(xmlNodePtr n, const char* attr) {
    return xmlHasProp(n, reinterpret_cast<const xmlChar*>(attr)) != nullptr;
}

// ---- PDF through poppler ----
struct Pdf {
    PopplerDocument* doc = nullptr;
    explicit Pdf(const std::vector<uint8_t>& data) {
        // The bytes are copied, and the document keeps its own reference to them, so neither the
        // vector nor this reference is needed afterwards. Data that cannot be read leaves the
        // document null, which pages() reports as 0.
        GBytes* bytes = g_bytes_new(data.data(), data.size());
        doc = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
        g_bytes_unref(bytes);
    }
    ~Pdf() {
        if (doc) g_object_unref(doc);
    }
    // Not copyable, because each copy would give back the same document reference in its
    // destructor.
    Pdf(const Pdf&) = delete;
    Pdf& operator=(const Pdf&) = delete;
    int pages() const { return doc ? poppler_document_get_n_pages(doc) : 0; }
    // The index counts from 0 and must be below pages(), since the page is used without a check.
    // The size is in PDF points.
    platform::Size size(int index) const {
        PopplerPage* p = poppler_document_get_page(doc, index);
        double w = 0, h = 0;
        poppler_page_get_size(p, &w, &h);
        g_object_unref(p);
        return {w, h};
    }
    // The document's Title; empty when it has none.
    std::string title() const {
        gchar* t = doc ? poppler_document_get_title(doc) : nullptr;
        std::string s = t ? t : "";
        g_free(t);
        return s;
    }
    // The same rule holds for the index here. The text comes as a string of its own, which is
    // copied before it and the page are released.
    std::string text(int index) const {
        PopplerPage* p = poppler_document_get_page(doc, index);
        char* t = poppler_page_get_text(p);
        std::string s = t ? t : "";
        g_free(t);
        g_object_unref(p);
        return s;
    }
    // The page (from 0) and the point (bottom-up) of a named destination; page -1 when none.
    struct Dest {
        int page = -1;
        double left = 0, top = 0;
    };
    Dest dest(const std::string& name) const {
        Dest out;
        PopplerDest* d = poppler_document_find_dest(doc, name.c_str());
        if (!d) return out;
        // Poppler counts the pages of a destination from 1, the other methods here from 0: its
        // page 1 becomes 0. A name that is not found leaves the -1.
        out.page = d->page_num - 1;
        out.left = d->left;
        out.top = d->top;
        poppler_dest_free(d);
        return out;
    }
    // At most one of the two targets is filled: the address for a web link, or the name for a jump
    // within the document.
    struct Link {
        platform::Rect area;  // bottom-up PDF space
        std::string uri;
        std::string dest;
    };
    std::vector<Link> links(int index) const {
        std::vector<Link> out;
        PopplerPage* p = poppler_document_get_page(doc, index);
        GList* mapping = poppler_page_get_link_mapping(p);
        for (GList* l = mapping; l; l = l->next) {
            auto* m = static_cast<PopplerLinkMapping*>(l->data);
            Link link;
            // Poppler gives two corners, turned here into an origin and a size: x from 50 to 150
            // becomes x = 50 and a width of 100.
            link.area = {m->area.x1, m->area.y1, m->area.x2 - m->area.x1, m->area.y2 - m->area.y1};
            if (m->action->type == POPPLER_ACTION_URI) link.uri = m->action->uri.uri;
            // Just jumps to named destinations are read. A link of another kind still enters the
            // list, with its area and both targets empty, so the number of links stays true.
            if (m->action->type == POPPLER_ACTION_GOTO_DEST && m->action->goto_dest.dest &&
                m->action->goto_dest.dest->type == POPPLER_DEST_NAMED)
                link.dest = m->action->goto_dest.dest->named_dest;
            out.push_back(link);
        }
        // Frees the actions as well, which is why their strings were copied into the links before.
        poppler_page_free_link_mapping(mapping);
        g_object_unref(p);
        return out;
    }
};

}  // namespace reporttest
