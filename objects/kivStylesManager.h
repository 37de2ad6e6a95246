#pragma once
// The shared manager of the user styles: keeps their list, offers the five standard styles,
// names new styles uniquely and stores the list and the style in use in the user defaults
// ("zendrak.Plenvio:styles", an archive of the list; "zendrak.Plenvio:used_style", the UUID
// of the style in use). Created on first request; lives for the process.
#include <memory>
#include <string>
#include <vector>

class kivStyle;

// User-defaults keys.
inline constexpr const char* kivStylesKey = "zendrak.Plenvio:styles";
inline constexpr const char* kivUsedStyleKey = "zendrak.Plenvio:used_style";

class kivStylesManager {
public:
    using StyleList = std::vector<std::shared_ptr<kivStyle>>;

    // Loads the user styles and makes the remembered one the style in use.
    kivStylesManager();

    static std::shared_ptr<kivStylesManager> shared();
    // Saves the shared manager's styles if it has been created.
    static void saveStyles();

    // Writes the list (and the style in use) when it changed since the last save.
    void save();
    void stylesDidChanged() { setIsNeedSave(true); }
    // A standard style sets the scheme and drops any user style; a user style is used and
    // remembered at once; nothing drops the style in use.
    void use(const std::shared_ptr<kivStyle>& style);
    // `name` without surrounding digits and blanks, with the first free " N" suffix (N < 50).
    std::string safeNameWith(const std::string& name) const;
    std::shared_ptr<kivStyle> addNewStyle();
    void deleteStyle(const std::shared_ptr<kivStyle>& style);
    const StyleList& standartStyles();

    const StyleList& styles() const { return styles_; }
    void setStyles(const StyleList& v) { styles_ = v; }
    bool isNeedSave() const { return isNeedSave_; }
    void setIsNeedSave(bool v) { isNeedSave_ = v; }

private:
    bool isNameTaken(const std::string& name) const;

    StyleList styles_;
    StyleList standartStyles_;
    bool standartBuilt_ = false;
    bool isNeedSave_ = false;
};
