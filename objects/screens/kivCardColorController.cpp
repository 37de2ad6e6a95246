/*
 * Connects the colour screen to the object of a card. The constructor copies the object's colour
 * into the screen's starting state; after that, reads and writes go straight through to the
 * object. The card is held weakly and looked up on each call, so the page neither keeps it alive
 * nor relies on it still existing.
 */
#include "objects/screens/kivCardColorController.h"

#include "core/kivObject.h"
#include "inspector/kivCardDelegate.h"

kivCardColorController::kivCardColorController(std::weak_ptr<kivCardDelegate> cardDelegate)
    : kivColorSelectionController(nullptr), kivDelegate_(std::move(cardDelegate)) {
    // Stands when there is no object to ask. The values below are copied once; setKivDelegate does
    // not renew them.
    maxAlpha_ = 1.0;
    if (auto o = object()) {
        color_ = {o->colorRed(), o->colorGreen(), o->colorBlue(), o->colorAlpha()};
        maxAlpha_ = o->maxColorAlpha();
    }
}

std::shared_ptr<kivObject> kivCardColorController::object() const {
    auto card = kivDelegate_.lock();
    return card ? card->object() : nullptr;
}

void kivCardColorController::setColorRed(double v) {
    if (auto o = object()) o->setColorRed(v);
}
void kivCardColorController::setColorGreen(double v) {
    if (auto o = object()) o->setColorGreen(v);
}
void kivCardColorController::setColorBlue(double v) {
    if (auto o = object()) o->setColorBlue(v);
}
void kivCardColorController::setColorAlpha(double v) {
    if (auto o = object()) o->setColorAlpha(v);
}
double kivCardColorController::colorRed() const {
    auto o = object();
    return o ? o->colorRed() : 0;
}
double kivCardColorController::colorGreen() const {
    auto o = object();
    return o ? o->colorGreen() : 0;
}
double kivCardColorController::colorBlue() const {
    auto o = object();
    return o ? o->colorBlue() : 0;
}
double kivCardColorController::colorAlpha() const {
    auto o = object();
    return o ? o->colorAlpha() : 0;
}

// Unlike the component getters, this separates two cases: no card gives 1, a card without an
// object gives 0.
double kivCardColorController::maxColorAlpha() {
    auto card = kivDelegate_.lock();
    if (!card) return 1.0;
    auto o = card->object();
    return o ? o->maxColorAlpha() : 0;
}

// The object is told before the card, so its own handling has run by the time the card reacts. The
// card is told even when it has no object.
void kivCardColorController::colorChanged() {
    auto card = kivDelegate_.lock();
    if (!card) return;
    if (auto o = card->object()) o->colorChanged();
    card->objectChanged();
}
