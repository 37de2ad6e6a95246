#pragma once
// A search bar, 44 high: a rounded search field on the bar colour, and a Cancel button when
// asked for. The user's typing calls textDidChange on each change; Return calls
// searchButtonClicked (and ends editing); text set from code calls nothing.
#include <memory>
#include <string>

#include "platform/ui/views/View.h"

namespace platform::ui {

class Button;
class SearchBar;
class TextField;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual void textDidChange(SearchBar& bar, const std::string& text) {}
    virtual void searchButtonClicked(SearchBar& bar) {}
    virtual void cancelButtonClicked(SearchBar& bar) {}
    virtual void textDidBeginEditing(SearchBar& bar) {}
    virtual void textDidEndEditing(SearchBar& bar) {}
};

class SearchBar : public View {
public:
    static constexpr double kMargin = 8;

    explicit SearchBar(const Rect& frame = {});
    ~SearchBar() override;

    const std::string& text() const;
    void setText(const std::string& text);
    const std::string& placeholder() const;
    void setPlaceholder(const std::string& text);
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool on);
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }

    TextField& searchField() { return *field_; }
    Button* cancelButton() { return showsCancel_ ? cancel_.get() : nullptr; }

    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

private:
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancel_;
    std::weak_ptr<SearchBarDelegate> delegate_;
    bool showsCancel_ = false;
};

}  // namespace platform::ui
