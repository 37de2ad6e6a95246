#pragma once
// A font value: family, weight, slant and size in points, resolved through fontconfig.
// The system font is DejaVu Sans where it is installed (tests pin fontconfig to DejaVu),
// otherwise fontconfig's "Sans".
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::gfx {

class Font {
public:
    static Font systemFont(double size);
    static Font boldSystemFont(double size);
    static Font italicSystemFont(double size);
    // A face by exact name: its PostScript name ("DejaVuSans-Bold"), full name ("DejaVu Sans
    // Bold") or family name ("DejaVu Sans"). Nothing when no installed face has that name.
    static std::optional<Font> named(const std::string& faceName, double size);
    // As named(), falling back to the system font of the size.
    static Font namedOrSystem(const std::string& faceName, double size);
    // Installed family names, sorted, and the face names (PostScript) of one family.
    static std::vector<std::string> familyNames();
    static std::vector<std::string> fontNames(const std::string& family);
    // Reads the installed faces on a thread of its own (fontconfig parses its files first), so
    // that the first font asked for finds them read. The thread is joined before exit; an
    // empty one when no thread could start.
    static std::thread readFacesAhead();

    Font withSize(double size) const;

    const std::string& family() const { return family_; }
    double size() const { return size_; }
    bool bold() const { return bold_; }
    bool italic() const { return italic_; }
    // The face name: the name it was found by, or the system face's PostScript name.
    const std::string& name() const { return name_; }
    // Pango font description text, e.g. "DejaVu Sans Bold 14px"; sizes are in points = pixels.
    std::string description() const;

    friend bool operator==(const Font& x, const Font& y) {
        return x.family_ == y.family_ && x.size_ == y.size_ && x.bold_ == y.bold_ && x.italic_ == y.italic_;
    }

private:
    Font(std::string family, std::string name, double size, bool bold, bool italic)
        : family_(std::move(family)), name_(std::move(name)), size_(size), bold_(bold), italic_(italic) {}
    std::string family_;
    std::string name_;
    double size_;
    bool bold_;
    bool italic_;
};

}  // namespace platform::gfx
