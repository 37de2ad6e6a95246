#pragma once
// Pasteboards inside the process: the general one and named ones. A pasteboard holds a
// list of items; an item maps type identifiers to bytes. Every change raises the change
// count. The windowed host mirrors plain text to the desktop clipboard through the
// change handler and setString().
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The type of plain UTF-8 text.
inline constexpr const char* kPasteboardTypePlainText = "public.utf8-plain-text";
// How a typed item's text form on the desktop clipboard begins.
inline constexpr const char* kDesktopEnvelopePrefix = "x-plenvio-pasteboard:";

class Pasteboard {
public:
    using Item = std::map<std::string, std::vector<std::uint8_t>>;

    static Pasteboard& general();
    // A named pasteboard, made on first use. removeNamed() (and a reset) empties it; the
    // object itself stays, so references handed out stay valid.
    static Pasteboard& named(const std::string& name);
    static void removeNamed(const std::string& name);

    std::int64_t changeCount() const;

    std::vector<Item> items() const;
    std::size_t numberOfItems() const;
    void setItems(std::vector<Item> items);   // replaces the content
    void addItems(std::vector<Item> items);   // appends
    void clear();

    // Replaces the content with one item holding `bytes` under `type`.
    void setData(const std::vector<std::uint8_t>& bytes, const std::string& type);
    // Bytes of the first item that holds `type`.
    std::optional<std::vector<std::uint8_t>> dataForType(const std::string& type) const;
    bool containsType(const std::string& type) const;
    std::vector<std::string> types() const;   // of the first item

    void setString(const std::string& text);  // one plain-text item
    std::optional<std::string> string() const;

    // The desktop clipboard carries text only. An item without plain text travels as an
    // envelope: kDesktopEnvelopePrefix, its first type, a line break, its bytes in base64.
    // The first item's plain text when it has some, else the envelope of its first type;
    // nothing for an empty pasteboard.
    std::optional<std::string> desktopText() const;
    // Text from the desktop: an envelope becomes its typed item again; any other text
    // (a damaged envelope included) becomes a plain-text item.
    void setDesktopText(const std::string& text);

    // Called (outside the pasteboard's lock) after every change.
    void setChangeHandler(std::function<void(Pasteboard&)> handler);

    explicit Pasteboard(std::string name);
    const std::string& name() const { return name_; }

private:
    void changed(std::unique_lock<std::mutex>& lock);
    void resetContent();

    std::string name_;
    mutable std::mutex mutex_;
    std::vector<Item> items_;
    std::int64_t changeCount_ = 0;
    std::function<void(Pasteboard&)> handler_;
};

}  // namespace platform
