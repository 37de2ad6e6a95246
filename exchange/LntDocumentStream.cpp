// The two parses of an exchange document (see LntDocumentStream.h), over the in-place reader
// (LntJsonReader): each walks the document's known shape (the top object, the "diagrams" array,
// each diagram, its lists, the registries) and passes over everything else without building it.
// The first tells the record count (LntRecordCount) every value it meets on that shape, so that
// the count keeps the rules the streaming count keeps; what it passes over holds no object or
// link by those rules. Each value the second reads whole, the first measures where it stands.
#include "exchange/LntDocumentStream.h"

#include <utility>

#include "exchange/LntRecordCount.h"

namespace lntstreamparse {

using lntjson::Json;
using lntstream::kNowhere;
using Measure = LntJsonReader::Measure;

constexpr std::string_view kDiagrams = "diagrams";
constexpr std::string_view kCalendars = "calendars";
constexpr std::string_view kResources = "resources";
constexpr std::string_view kLocationResources = "location_resources";
constexpr std::string_view kMaterialResources = "material_resources";
constexpr std::string_view kWorkResources = "work_resources";
constexpr std::string_view kObjects = "objects";
constexpr std::string_view kLinks = "links";
constexpr std::string_view kInnerDiagrams = "inner_diagrams";
constexpr std::string_view kId = "id";

// The reader's look-out: a quit stops the parse.
std::function<void()> lookOut(const lntstream::Limits& limits) {
    if (!limits.keepGoing) return {};
    return [&limits] {
        if (!limits.keepGoing()) throw lntstream::ParsingStopped{};
    };
}

// A parse of the text by nlohmann-json's own parser, which stops at the same byte as the reader:
// its exception (of the kind it is) says why, in its own words.
struct FirstError {
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
    bool string(Json::string_t&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(Json::string_t&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        throw ex;
    }
};

// Invalid JSON at `at` of `text`: thrown as the parser's exception.
[[noreturn]] void notJson(std::string_view text, std::size_t at) {
    FirstError first;
    Json::sax_parse(text, &first);
    // Both take the same texts; should the parser take this one, the reader's place is given.
    throw nlohmann::detail::parse_error::create(101, at + 1, "syntax error while parsing value",
                                                static_cast<const Json*>(nullptr));
}

class Scan {
public:
    Scan(std::string_view text, lntstream::Limits& limits, lntstream::Outline& out)
        : reader_(text, 0, lookOut(limits)), limits_(limits), out_(out) {}

    void document() {
        reader_.skipByteOrderMark();
        if (reader_.next() == '{') {
            out_.isObject = true;
            top();
        } else {
            passOver();
        }
        reader_.end();
    }

private:
    Measure unit() const { return Measure{0, limits_.valueBytes}; }

    // A value starts: the count is told, and stops the parse past the bound before more is read.
    void starts(bool container, bool isObject) {
        if (container) {
            count_.startContainer(isObject);
        } else {
            count_.scalar();
        }
        if (count_.records() > limits_.records) throw lntstream::PastTheBound{};
    }

    // A value the outline takes nothing of, measured into `m` where the second parse reads it.
    void passOver(Measure* m = nullptr) {
        const char c = reader_.next();
        const bool container = c == '{' || c == '[';
        starts(container, c == '{');
        reader_.skip(m);
        if (container) count_.endContainer();
    }

    void enter(bool isObject, Measure* m = nullptr) {
        starts(true, isObject);
        reader_.enter(m);
    }

    void top() {
        enter(true);
        std::string_view key;
        while (reader_.member(key)) {
            count_.key(key);
            if (key == kDiagrams) {
                diagramList();
            } else if (key == kCalendars) {
                out_.calendars = recordList();
            } else if (key == kResources) {
                resources();
            } else {
                passOver();
            }
        }
        count_.endContainer();
    }

    // A "diagrams" member: only an array is read, and a later one replaces it.
    void diagramList() {
        out_.spans.clear();
        out_.diagrams = 0;
        out_.hasDiagrams = reader_.next() == '[';
        if (!out_.hasDiagrams) {
            passOver();
            return;
        }
        enter(false);
        while (reader_.element()) {
            ++out_.diagrams;
            const bool kept = out_.spans.size() < limits_.spans;
            if (reader_.next() == '{') {
                diagram(kept);
            } else {
                passOver();
                if (kept) out_.spans.emplace_back();
            }
        }
        count_.endContainer();
    }

    void diagram(bool kept) {
        lntstream::DiagramSpan span;
        span.begin = reader_.position();
        Measure members = unit();
        enter(true, &members);
        std::string_view key;
        while (reader_.member(key)) {
            count_.key(key);
            if (key == kObjects || key == kLinks) {
                list(span, key == kObjects);
                continue;
            }
            members.add(LntJsonReader::kMemberBytes);
            if (key != kId) {
                passOver(&members);
                continue;
            }
            span.id.reset();
            if (reader_.next() == '"') {
                starts(false, false);
                span.id = std::string(reader_.string(&members));
            } else {
                passOver(&members);
            }
        }
        count_.endContainer();
        span.end = reader_.position();
        if (kept) out_.spans.push_back(std::move(span));
    }

    // A diagram's "objects" or "links": the last one that is an array is read.
    void list(lntstream::DiagramSpan& span, bool objects) {
        std::size_t& at = objects ? span.objectsAt : span.linksAt;
        at = kNowhere;
        if (objects) span.innerDiagrams.clear();
        if (reader_.next() != '[') {
            passOver();
            return;
        }
        enter(false);
        at = reader_.position();
        while (reader_.element()) {
            Measure record = unit();
            if (objects && reader_.next() == '{') {
                objectOutline(span, record);
            } else {
                passOver(&record);
            }
        }
        count_.endContainer();
    }

    // An object of a diagram's list: the drill-down it names, if any.
    void objectOutline(lntstream::DiagramSpan& span, Measure& record) {
        enter(true, &record);
        std::optional<std::string> inner;
        std::string_view key;
        while (reader_.member(key)) {
            count_.key(key);
            record.add(LntJsonReader::kMemberBytes);
            if (key != kInnerDiagrams) {
                passOver(&record);
                continue;
            }
            inner.reset();
            if (reader_.next() != '[') {
                passOver(&record);
                continue;
            }
            enter(false, &record);
            for (bool first = true; reader_.element(); first = false) {
                if (first && reader_.next() == '"') {
                    starts(false, false);
                    inner = std::string(reader_.string(&record));
                } else {
                    passOver(&record);
                }
            }
            count_.endContainer();
        }
        count_.endContainer();
        if (inner) span.innerDiagrams.push_back(std::move(*inner));
    }

    // A "resources" member: only an object is read, and a later one replaces it.
    void resources() {
        out_.locations = out_.materials = out_.workResources = lntstream::ListAt{};
        out_.hasResources = reader_.next() == '{';
        if (!out_.hasResources) {
            passOver();
            return;
        }
        enter(true);
        std::string_view key;
        while (reader_.member(key)) {
            count_.key(key);
            if (key == kLocationResources) {
                out_.locations = recordList();
            } else if (key == kMaterialResources) {
                out_.materials = recordList();
            } else if (key == kWorkResources) {
                out_.workResources = recordList();
            } else {
                passOver();
            }
        }
        count_.endContainer();
    }

    // A list of calendars or registry records: where it stands, its elements measured.
    lntstream::ListAt recordList() {
        lntstream::ListAt list;
        if (reader_.next() != '[') {
            passOver();
            return list;
        }
        enter(false);
        list.at = reader_.position();
        while (reader_.element()) {
            ++list.elements;
            Measure record = unit();
            passOver(&record);
        }
        count_.endContainer();
        return list;
    }

    LntJsonReader reader_;
    lntstream::Limits& limits_;
    lntstream::Outline& out_;
    LntRecordCount count_;
};

}  // namespace lntstreamparse

namespace lntstream {

Outline scan(std::string_view text, Limits& limits) {
    namespace sp = lntstreamparse;
    Outline out;
    try {
        sp::Scan(text, limits, out).document();
    } catch (const LntJsonReader::NotJson& e) {
        sp::notJson(text, e.at);
    }
    return out;
}

lntjson::Json decodeDiagram(std::string_view text, const DiagramSpan& span, Limits& limits,
                            const std::function<void(const lntjson::Json&)>& object,
                            const std::function<void(const lntjson::Json&)>& link) {
    namespace sp = lntstreamparse;
    LntJsonReader reader(text.substr(0, span.end), span.begin, sp::lookOut(limits));
    lntjson::Json members = lntjson::Json::object();
    try {
        LntJsonReader::Measure measure{0, limits.valueBytes};
        if (reader.next() != '{') sp::notJson(text.substr(span.begin, span.end - span.begin), 0);
        reader.enter(&measure);
        std::string_view key;
        while (reader.member(key)) {
            if (key == sp::kObjects || key == sp::kLinks) {
                const bool objects = key == sp::kObjects;
                // Only the list the first parse found last is read; an earlier one is passed over.
                if (reader.next() != '[' || reader.position() + 1 != (objects ? span.objectsAt : span.linksAt)) {
                    reader.skip();
                    continue;
                }
                const auto& to = objects ? object : link;
                reader.enter();
                while (reader.element()) {
                    // Counted before it is built: the record past the bound is not.
                    if (++limits.counted > limits.records) throw PastTheBound{};
                    LntJsonReader::Measure record{0, limits.valueBytes};
                    const lntjson::Json element = reader.build(&record);
                    if (to) to(element);
                }
                continue;
            }
            measure.add(LntJsonReader::kMemberBytes);
            lntjson::Json& slot = members[std::string(key)];
            slot = reader.build(&measure);
        }
    } catch (const LntJsonReader::NotJson& e) {
        sp::notJson(text.substr(span.begin, span.end - span.begin), e.at - span.begin);
    }
    return members;
}

void forEachElement(std::string_view text, const ListAt& list, Limits& limits,
                    const std::function<void(const lntjson::Json&)>& each) {
    namespace sp = lntstreamparse;
    if (list.at == kNowhere || list.at == 0) return;
    LntJsonReader reader(text, list.at - 1, sp::lookOut(limits));
    try {
        if (reader.next() != '[') sp::notJson(text, list.at - 1);
        reader.enter();
        while (reader.element()) {
            LntJsonReader::Measure record{0, limits.valueBytes};
            const lntjson::Json element = reader.build(&record);
            each(element);
        }
    } catch (const LntJsonReader::NotJson& e) {
        sp::notJson(text, e.at);
    }
}

}  // namespace lntstream
