#pragma once
// How many objects and links an exchange document lists over all its diagrams, counted from
// its text in pieces as it streams in, before anything of it is parsed: the elements of every
// "objects" and "links" array of every element of the top "diagrams" array. A key written with
// escapes may be any of these, so its array counts too, and so do repeated keys: the count
// never falls below what the reader takes. Text that is not JSON is counted as far as it goes;
// the reader refuses it later.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LntRecordCount {
public:
    void feed(std::string_view piece);
    std::uint64_t records() const { return records_; }

private:
    // What a container is to the count.
    enum class Role : std::uint8_t { Other, Top, Diagrams, Diagram, Counted };
    struct Frame {
        bool isObject = false;
        Role role = Role::Other;
        bool expectsValue = false;  // the next value starts an element or a member's value
        std::string key;            // the member whose value comes next (objects)
        bool keyEscaped = false;
    };

    void open(bool isObject);
    // A value starts at the top of the stack: an element of a counted array counts.
    void valueStarts();
    bool keyIs(const Frame& f, std::string_view name) const { return f.keyEscaped || f.key == name; }

    std::vector<Frame> stack_;
    std::uint64_t records_ = 0;
    bool inString_ = false, escape_ = false, stringIsKey_ = false, inScalar_ = false;
};
