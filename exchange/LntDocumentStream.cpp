// The two parses of an exchange document (see LntDocumentStream.h). One event handler serves
// both: a frame per open container says what the container is to the reading (its role) and
// where its values go, if anywhere; a value goes where a tree parser would put it (a member
// named twice keeps the last value), or nowhere when its frame keeps nothing of it. Where in the
// text a container starts is read from the parser's input, which counts what it has taken: at
// the start of a container the parser has taken its bracket and nothing after it.
#include "exchange/LntDocumentStream.h"

#include <iterator>
#include <string>
#include <utility>

#include "exchange/LntRecordCount.h"

namespace lntstreamparse {

using lntjson::Json;
using lntstream::kNowhere;

// The parser looks at the quit once every so many of its events.
constexpr std::uint64_t kEventsBetweenLooks = 4096;

constexpr std::string_view kDiagrams = "diagrams";
constexpr std::string_view kCalendars = "calendars";
constexpr std::string_view kResources = "resources";
constexpr std::string_view kObjects = "objects";
constexpr std::string_view kLinks = "links";
constexpr std::string_view kInnerDiagrams = "inner_diagrams";

// The text's characters, with the place the parser has reached kept where the handler reads it.
class Cursor {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    Cursor(const char** at, const char* fixed) : at_(at), fixed_(fixed) {}
    const char& operator*() const { return *where(); }
    Cursor& operator++() {
        ++*at_;
        return *this;
    }
    Cursor operator++(int) {
        Cursor before = *this;
        ++*at_;
        return before;
    }
    bool operator==(const Cursor& other) const { return where() == other.where(); }
    bool operator!=(const Cursor& other) const { return where() != other.where(); }

private:
    const char* where() const { return at_ != nullptr ? *at_ : fixed_; }
    const char** at_;     // the moving end: the parser's place
    const char* fixed_;  // the end of the text
};

enum class Role : std::uint8_t {
    Skip,         // nothing of it is kept
    Build,        // kept whole
    Top,          // the document (scan)
    DiagramList,  // the "diagrams" array (scan)
    Diagram,      // one diagram: its own members kept (both parses)
    ObjectList,   // a diagram's "objects" (scan: outlines of its elements)
    Outline,      // an object of the list: only "inner_diagrams" kept (scan)
    Records,      // a list whose elements are handed out (decode)
};

enum class Name : std::uint8_t { Other, Diagrams, Objects, Links };

struct Frame {
    Role role = Role::Skip;
    bool isObject = false;
    Json* node = nullptr;  // the container being built (Outline: made at its first kept member)
    Json* slot = nullptr;  // an object's next member value goes here; nullptr: it is not kept
    Name key = Name::Other;
    bool objectList = false;  // Records: of objects (else of links)
};

class Handler {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // scan: `spans` set; decode: `span` and the handlers set.
    Handler(const char* text, const char** at, lntstream::Limits& limits) : text_(text), at_(at), limits_(limits) {}

    std::vector<lntstream::DiagramSpan>* spans = nullptr;
    const lntstream::DiagramSpan* span = nullptr;
    const std::function<void(const Json&)>* object = nullptr;
    const std::function<void(const Json&)>* link = nullptr;
    Json root;

    bool null() { return scalar(Json(nullptr)); }
    bool boolean(bool v) { return scalar(Json(v)); }
    bool number_integer(number_integer_t v) { return scalar(Json(v)); }
    bool number_unsigned(number_unsigned_t v) { return scalar(Json(v)); }
    bool number_float(number_float_t v, const string_t&) { return scalar(Json(v)); }
    bool string(string_t& v) { return scalar(Json(std::move(v))); }
    bool binary(binary_t& v) { return scalar(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return starts(true); }
    bool start_array(std::size_t) { return starts(false); }
    bool end_object() { return ends(); }
    bool end_array() { return ends(); }
    bool key(string_t& name) {
        if (counting()) count_.key(name);
        Frame& f = stack_.back();
        f.key = name == kObjects    ? Name::Objects
                : name == kLinks    ? Name::Links
                : name == kDiagrams ? Name::Diagrams
                                    : Name::Other;
        const bool list = f.key == Name::Objects || f.key == Name::Links;
        f.slot = nullptr;
        switch (f.role) {
            case Role::Build:
                f.slot = &(*f.node)[name];
                break;
            case Role::Top:
                if (name == kDiagrams || name == kCalendars || name == kResources) f.slot = &(*f.node)[name];
                break;
            case Role::Diagram:
                if (!list) {
                    f.slot = &(*f.node)[name];
                } else if (spans != nullptr) {
                    // The last member of the name is the one read: an earlier one is forgotten.
                    (f.key == Name::Objects ? spans->back().objectsAt : spans->back().linksAt) = kNowhere;
                    if (f.key == Name::Objects) f.slot = &(*f.node)[name];
                }
                break;
            case Role::Outline:
                if (name == kInnerDiagrams) {
                    if (!f.node->is_object()) *f.node = Json::object();
                    f.slot = &(*f.node)[name];
                }
                break;
            default:
                break;
        }
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        throw ex;
    }

private:
    bool counting() const { return spans != nullptr; }
    std::size_t position() const { return static_cast<std::size_t>(*at_ - text_); }

    // Past the bound before anything more is built; the quit now and then.
    void looked() {
        if (counting() && count_.records() > limits_.records) throw lntstream::PastTheBound{};
        if (++events_ % kEventsBetweenLooks == 0 && limits_.keepGoing && !limits_.keepGoing())
            throw lntstream::ParsingStopped{};
    }

    // Where a value starting in the top frame goes (nullptr: nowhere), and the role it takes if
    // it is a container.
    Json* placeValue(Json&& value, bool isContainer, bool isObject, Role& role) {
        role = Role::Skip;
        if (stack_.empty()) {
            // The document: only an object is read further (anything else is refused).
            const bool document = isObject;
            root = document ? Json::object() : Json();
            if (spans != nullptr) {
                role = document ? Role::Top : Role::Skip;
            } else {
                role = document ? Role::Diagram : Role::Skip;
            }
            return document ? &root : nullptr;
        }
        Frame& f = stack_.back();
        switch (f.role) {
            case Role::Skip:
                return nullptr;
            case Role::Build:
                role = Role::Build;
                return put(f, std::move(value));
            case Role::Top:
                if (f.slot == nullptr) return nullptr;
                if (f.key == Name::Diagrams) {
                    // A "diagrams" member: only an array is read; a later one replaces it.
                    spans->clear();
                    if (!isContainer || isObject) {
                        *f.slot = nullptr;
                        return nullptr;
                    }
                    role = Role::DiagramList;
                    return put(f, std::move(value));
                }
                role = Role::Build;
                return put(f, std::move(value));
            case Role::DiagramList: {
                lntstream::DiagramSpan s;
                if (isObject) {
                    role = Role::Diagram;
                    s.begin = position() - 1;
                }
                spans->push_back(s);
                return put(f, isObject ? std::move(value) : Json());
            }
            case Role::Diagram:
                if (f.key != Name::Objects && f.key != Name::Links) {
                    role = Role::Build;
                    return put(f, std::move(value));
                }
                return listValue(f, std::move(value), isContainer && !isObject, role);
            case Role::ObjectList:
                // An object's outline is made only when it names an inner diagram.
                role = isObject ? Role::Outline : Role::Skip;
                return put(f, Json());
            case Role::Outline:
                if (f.slot == nullptr) return nullptr;
                role = Role::Build;
                return put(f, std::move(value));
            case Role::Records:
                // Counted before it is built: the record past the bound is not.
                if (++limits_.counted > limits_.records) throw lntstream::PastTheBound{};
                record_ = std::move(value);
                role = Role::Build;
                return &record_;
        }
        return nullptr;
    }

    // The value of a diagram's "objects" or "links" member.
    Json* listValue(Frame& f, Json&& value, bool isArray, Role& role) {
        const bool objects = f.key == Name::Objects;
        if (spans != nullptr) {
            if (!isArray) {
                if (f.slot != nullptr) *f.slot = nullptr;
                return nullptr;
            }
            (objects ? spans->back().objectsAt : spans->back().linksAt) = position();
            if (!objects) return nullptr;
            role = Role::ObjectList;
            return put(f, std::move(value));
        }
        if (isArray && position() == (objects ? span->objectsAt : span->linksAt)) {
            role = Role::Records;
            listIsObjects_ = objects;
        }
        return nullptr;
    }

    Json* put(Frame& f, Json&& value) {
        if (f.isObject) {
            if (f.slot == nullptr) return nullptr;
            *f.slot = std::move(value);
            return f.slot;
        }
        if (f.node == nullptr) return nullptr;
        f.node->push_back(std::move(value));
        return &f.node->back();
    }

    bool scalar(Json&& value) {
        if (counting()) count_.scalar();
        looked();
        Role role;
        placeValue(std::move(value), false, false, role);
        if (!stack_.empty() && stack_.back().role == Role::Records) handOver();
        return true;
    }

    bool starts(bool isObject) {
        if (counting()) count_.startContainer(isObject);
        looked();
        Role role;
        Json* node = placeValue(isObject ? Json::object() : Json::array(), true, isObject, role);
        Frame f;
        f.role = node == nullptr && role != Role::Outline && role != Role::Records ? Role::Skip : role;
        f.isObject = isObject;
        f.node = node;
        if (role == Role::Records) f.objectList = listIsObjects_;
        stack_.push_back(f);
        return true;
    }

    bool ends() {
        if (counting()) count_.endContainer();
        const Frame f = stack_.back();
        stack_.pop_back();
        if (f.role == Role::Diagram && spans != nullptr && !stack_.empty()) spans->back().end = position();
        if (!stack_.empty() && stack_.back().role == Role::Records) handOver();
        return true;
    }

    // An element of a list of records is whole: handed to the caller, then dropped.
    void handOver() {
        const auto& to = stack_.back().objectList ? object : link;
        if (to != nullptr && *to) (*to)(record_);
        record_ = nullptr;
    }

    const char* text_;
    const char** at_;
    lntstream::Limits& limits_;
    std::vector<Frame> stack_;
    LntRecordCount count_;
    std::uint64_t events_ = 0;
    Json record_;
    bool listIsObjects_ = false;
};

void parse(std::string_view text, std::size_t from, std::size_t to, Handler& handler, const char** at) {
    *at = text.data() + from;
    Cursor first(at, nullptr), last(nullptr, text.data() + to);
    Json::sax_parse(first, last, &handler);
}

}  // namespace lntstreamparse

namespace lntstream {

lntjson::Json scan(std::string_view text, Limits& limits, std::vector<DiagramSpan>& spans) {
    namespace sp = lntstreamparse;
    spans.clear();
    const char* at = text.data();
    sp::Handler handler(text.data(), &at, limits);
    handler.spans = &spans;
    sp::parse(text, 0, text.size(), handler, &at);
    return std::move(handler.root);
}

lntjson::Json decodeDiagram(std::string_view text, const DiagramSpan& span, Limits& limits,
                            const std::function<void(const lntjson::Json&)>& object,
                            const std::function<void(const lntjson::Json&)>& link) {
    namespace sp = lntstreamparse;
    const char* at = text.data();
    sp::Handler handler(text.data(), &at, limits);
    handler.span = &span;
    handler.object = &object;
    handler.link = &link;
    sp::parse(text, span.begin, span.end, handler, &at);
    return std::move(handler.root);
}

}  // namespace lntstream
