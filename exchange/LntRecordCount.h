#pragma once
// How many objects and links an exchange document lists over all its diagrams: the elements of
// every "objects" and "links" array of every element of the top "diagrams" array, each counted
// where it starts (a repeated key's arrays each count, as the parser meets them all).
//
// One set of rules, told the document's events by either of the two readings of its bytes:
// - the parse that checks the document (lntstream::scan) tells the events it meets on the
//   document's shape as it meets them, and passes over only what holds no object or link by
//   these rules, so the document is counted as it is read (the parse stops at the bound);
// - feed() reads the text in pieces as it streams from the archive, holding next to nothing,
//   and makes the same events the parser would of a document the parser reads: a byte-order
//   mark at the start is skipped, keys are read with their escapes and a NUL byte ends the
//   text (as it ends the parser's: what follows it is none of the document), so for valid JSON
//   the two counts are equal. Text that is not JSON is counted as far as it goes (the parser
//   refuses it).
// Either way the count keeps the nesting an import takes (documentlimits::kImportedNesting): a
// container that would open past it pushes no frame, tooDeep() says so from then on and feed()
// reads no further, so a document of nothing but brackets costs no more than the bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LntRecordCount {
public:
    // ---- the parser's events ----
    void startContainer(bool isObject);
    void endContainer();
    // A member's name, escapes read.
    void key(std::string_view name);
    // A value that is no container starts.
    void scalar();

    // ---- the text, in pieces ----
    void feed(std::string_view piece);

    std::uint64_t records() const { return records_; }
    // A container opened past the nesting bound (the document is refused).
    bool tooDeep() const { return tooDeep_; }

private:
    // What a container is to the count.
    enum class Role : std::uint8_t { Other, Top, Diagrams, Diagram, Counted };
    // The names the rules look for; Other for every other name.
    enum class Name : std::uint8_t { Other, Diagrams, Objects, Links };
    struct Frame {
        bool isObject = false;
        Role role = Role::Other;
        Name key = Name::Other;     // the member whose value comes next (objects)
        bool expectsValue = false;  // the text's next value is an element or a member's value
    };
    // A value starts at the top of the stack: an element of a counted array counts.
    void valueStarts();
    // A container opens: its frame is pushed, or, past the nesting bound, only noted.
    void enter(const Frame& frame);
    // The text's key is over: its name, read so far, is told.
    void keyEnds();
    void keyCharacter(std::uint32_t c);

    std::vector<Frame> stack_;
    std::uint64_t records_ = 0;
    bool tooDeep_ = false;
    std::uint64_t over_ = 0;  // containers the parser opened past the bound, not yet closed

    // The text's reading state between pieces.
    enum class Text : std::uint8_t { Start, Between, String, Escape, Unicode, Scalar };
    Text text_ = Text::Start;
    std::size_t markSeen_ = 0;  // bytes of a byte-order mark met at the start
    bool ended_ = false;        // a NUL byte was met: nothing after it is read
    bool stringIsKey_ = false;
    std::string keyRead_;       // the key's characters (up to a few more than any name looked for)
    bool keyOutside_ = false;   // the key holds a character outside ASCII: none of the names
    std::uint32_t unicode_ = 0;  // a \u escape's value
    int unicodeDigits_ = 0;
};
