#pragma once
// The colour page of the object card: the colour screen acting as its own colour delegate,
// forwarding to the card's object and telling the card's owner when the colour changed.
// Without a card delegate or an object it reads 0 and writes nothing.
#include <memory>

#include "objects/screens/kivColorSelectionController.h"

class kivCardDelegate;
class kivObject;

class kivCardColorController : public kivColorSelectionController, public kivColorDelegate {
public:
    explicit kivCardColorController(std::weak_ptr<kivCardDelegate> cardDelegate);

    kivColorDelegate* colorDelegate() const override { return const_cast<kivCardColorController*>(this); }

    void setColorRed(double v) override;
    void setColorGreen(double v) override;
    void setColorBlue(double v) override;
    void setColorAlpha(double v) override;
    double colorRed() const override;
    double colorGreen() const override;
    double colorBlue() const override;
    double colorAlpha() const override;
    double maxColorAlpha() override;
    void colorChanged() override;

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivCardDelegate> d) { kivDelegate_ = std::move(d); }

private:
    std::shared_ptr<kivObject> object() const;

    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
