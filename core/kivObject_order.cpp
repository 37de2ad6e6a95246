// Natural order of objects, WBS numbers, the OPML element of an object and the walks that ask
// whether an object comes after another along the links.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/TreeWalk.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "core/kivLink.h"
#include "execution/kivProxy.h"
#include "execution/kivTiming.h"
#include "platform/foundation/text/CharacterRules.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Strings.h"

namespace {
// Tops closer than this count as one row, ordered left to right.
constexpr double kRowBand = 100.0;
}  // namespace

int kivObject::compare(const std::shared_ptr<kivObject>& other) {
    kivObject& b = *other;
    if (diagrammID_ != b.diagrammID_) return diagrammID_ < b.diagrammID_ ? -1 : 1;

    auto ta = timing();
    auto tb = b.timing();
    if (ta && !tb) return -1;
    if (!ta && tb) return 1;
    if (ta && tb) {
        const bool doneA = ta->progress() == 1.0f, doneB = tb->progress() == 1.0f;
        if (doneA && tb->progress() < 1.0f) return -1;
        if (doneB && ta->progress() < 1.0f) return 1;
        if (ta->start() && tb->start() && *ta->start() != *tb->start()) return *ta->start() < *tb->start() ? -1 : 1;
        if (ta->end() && tb->end() && *ta->end() != *tb->end()) return *ta->end() < *tb->end() ? -1 : 1;
    }

    const int64_t la = minLayer(), lb = b.minLayer();
    if (la != lb) return la < lb ? -1 : 1;

    // Equal deciding coordinates place this object after the other: never 0.
    if (std::abs(rect_.y - b.rect_.y) < kRowBand) return rect_.x < b.rect_.x ? -1 : 1;
    return rect_.y < b.rect_.y ? -1 : 1;
}

void kivObject::sortByNaturalOrder(std::vector<std::shared_ptr<kivObject>>& objects) {
    // Bottom-up merge sort over index ranges: every step is bounded by the ranges, whatever the
    // comparator answers, and the right item moves ahead only when it strictly comes first.
    const std::size_t n = objects.size();
    std::vector<std::shared_ptr<kivObject>> buffer(n);
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                if (objects[j]->compare(objects[i]) < 0) buffer[k++] = objects[j++];
                else buffer[k++] = objects[i++];
            }
            while (i < mid) buffer[k++] = objects[i++];
            while (j < hi) buffer[k++] = objects[j++];
        }
        objects.swap(buffer);
    }
}

std::string kivObject::WBSWithRoot(const std::shared_ptr<kivDiagramm>& root) {
    // Up the holders in a loop, the numbers joined from the top: a deep chain costs no stack.
    std::vector<std::string> numbers;
    std::unordered_set<const kivObject*> seen;
    std::shared_ptr<kivObject> at = shared_from_this();
    while (at && seen.insert(at.get()).second) {
        numbers.push_back(at->listOrder_ == 0 ? std::string("#") : platform::format("%li", at->listOrder_));
        auto d = at->diagramm_.lock();
        at = d && d != root ? d->parent() : nullptr;
    }
    std::string out;
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) out += (out.empty() ? "" : ".") + *it;
    return out;
}

std::string kivDiagramm::WBSWithRoot(const std::shared_ptr<kivDiagramm>& root) {
    if (root.get() == this) return "";
    auto p = parent();
    if (!p) return "";
    return p->WBSWithRoot(root);
}

bool kivObject::isChildOf(const std::shared_ptr<kivObject>& holder) {
    if (!holder) return false;
    // Up the holders in a loop; a holder met twice (a damaged tree) ends the walk.
    std::unordered_set<const kivObject*> seen;
    std::shared_ptr<kivObject> at = shared_from_this();
    while (seen.insert(at.get()).second) {
        auto d = at->diagramm_.lock();
        if (!d) return false;
        if (d == holder) return true;
        at = d->parent();
        if (!at) return false;
        if (at == holder) return true;
    }
    return false;
}

bool kivDiagramm::isChildOf(const std::shared_ptr<kivObject>& holder) {
    if (!holder) return false;
    auto p = parent();
    if (!p) return false;
    if (p == holder) return true;
    return p->isChildOf(holder);
}

std::string kivObject::safeXMLString(const std::string& s) {
    // Characters XML cannot carry (control characters an import brought in) are left out.
    // "&" goes first, so the entities put in later are not escaped again. Line breaks and
    // tabs are references, so attribute values and element text keep them as they are; a
    // raw carriage return would reach a reader as a line feed or a blank.
    std::string out = platform::replaceAll(platform::xmlCharacters(s), "&", "&amp;");
    out = platform::replaceAll(out, "\"", "&quot;");
    out = platform::replaceAll(out, "'", "&apos;");
    out = platform::replaceAll(out, ">", "&gt;");
    out = platform::replaceAll(out, "<", "&lt;");
    out = platform::replaceAll(out, "\n", "&#10;");
    out = platform::replaceAll(out, "\t", "&#9;");
    out = platform::replaceAll(out, "\r", "&#13;");
    return out;
}

std::string kivObject::OPMLString() {
    std::string out;
    TreeWalk::run([self = shared_from_this(), &out](TreeWalk& w) { self->OPMLStep(out, w); });
    return out;
}

void kivObject::OPMLStep(std::string& out, TreeWalk& walk) {
    out += platform::format("<outline text=\"%@\" ", name_ ? safeXMLString(*name_) : std::string("null"));
    if (description_) out += platform::format("description=\"%@\" ", safeXMLString(*description_));
    if (linkRef()) out += platform::format("url=\"%@\" ", safeXMLString(*linkRef()));
    if (kivType_ == ObjectTypeComment) out += "isComment=\"true\" ";
    auto d = haveDrillDown() ? drillDown() : nullptr;
    if (d) {
        out += ">\n";
        walk.then([d, &out](TreeWalk& w) { d->OPMLStep(out, w); });
        walk.then([&out](TreeWalk&) { out += "</outline>\n"; });
    } else {
        out += "/>\n";
    }
}

void kivDiagramm::OPMLStep(std::string& out, TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    for (const auto& o : sortedObjects()) walk.then([o, &out](TreeWalk& w) { o->OPMLStep(out, w); });
}

bool kivObject::dependsOn(const std::shared_ptr<kivObject>& other, std::vector<std::shared_ptr<kivObject>>& visited) {
    std::unordered_set<const kivObject*> seen;
    seen.reserve(visited.size());
    for (const auto& v : visited) seen.insert(v.get());
    return dependsOn(other, visited, seen);
}

bool kivObject::dependsOn(const std::shared_ptr<kivObject>& other, std::vector<std::shared_ptr<kivObject>>& visited,
                          std::unordered_set<const kivObject*>& seen) {
    // A depth-first walk over the sources of the inputs, then up to the holder of the diagram,
    // kept on an explicit stack so that a long chain cannot exhaust the call stack. Every
    // object is entered at most once: sources through `seen`, holders through `holders`.
    struct Frame {
        kivObject* object;
        std::vector<std::shared_ptr<kivLink>> inputs;
        size_t next = 0;
    };
    std::unordered_set<const kivObject*> holders;
    std::vector<Frame> stack;
    stack.push_back(Frame{this, inputs()});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.inputs.size()) {
            const auto source = top.inputs[top.next++]->from();
            if (!source) continue;
            if (source == other) {
                visited.push_back(other);
                seen.insert(other.get());
                return true;
            }
            if (!seen.insert(source.get()).second) continue;
            visited.push_back(source);
            // A proxy on the way depends on its master as well.
            if (auto* proxy = dynamic_cast<kivProxy*>(source.get())) {
                auto m = proxy->master();
                if (m && m == other && seen.insert(m.get()).second) {
                    visited.push_back(m);
                    return true;
                }
            }
            stack.push_back(Frame{source.get(), source->inputs()});
            continue;
        }
        // Inputs done: the walk goes on from the holder of the object's diagram, in place.
        auto d = top.object->diagramm_.lock();
        auto p = d ? d->parent() : nullptr;
        if (!p || seen.count(p.get()) || !holders.insert(p.get()).second) {
            stack.pop_back();
            continue;
        }
        if (p == other) {
            visited.push_back(p);
            seen.insert(p.get());
            return true;
        }
        top = Frame{p.get(), p->inputs()};
    }
    return false;
}

RecordSet<kivObject> kivObject::localInfluenceList(RecordSet<kivObject> set) {
    auto d = diagramm_.lock();
    if (!d) return set;
    if (!set) {
        set.emplace();
        set->reserve(d->kivObjects().size());
    }
    std::unordered_set<const kivObject*> seen;
    seen.reserve(set->size() * 2 + 16);
    for (const auto& o : *set) seen.insert(o.get());
    // Depth first along outgoing links, each target walking its own diagram's links: a
    // target is added, then everything reached from it, before the next link. An explicit
    // stack, as a chain of links may be as long as the diagram.
    struct Frame {
        const kivDiagramm::LinkList* links;
        std::size_t next;
        std::shared_ptr<kivDiagramm> holder;  // keeps `links` alive
    };
    std::vector<Frame> stack;
    stack.push_back({&d->linksFrom(this), 0, d});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.links->size()) {
            stack.pop_back();
            continue;
        }
        const auto& target = (*top.links)[top.next++]->to();
        if (!target || target->isSkipClass() || !seen.insert(target.get()).second) continue;
        set->push_back(target);
        if (auto td = target->diagramm_.lock()) {
            const auto* links = &td->linksFrom(target.get());
            stack.push_back({links, 0, std::move(td)});
        }
    }
    return set;
}
