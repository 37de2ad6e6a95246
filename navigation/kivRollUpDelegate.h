#pragma once
// What the roll-up picker asks of the screen that opened it (the root screens adopt it).
#include <cstdint>
#include <memory>

class kivDiagramm;

class kivRollUpDelegate {
public:
    virtual ~kivRollUpDelegate() = default;
    // The diagram on screen: the start of the chain.
    virtual std::shared_ptr<kivDiagramm> openDiagramm() = 0;
    // The level directly above was picked.
    virtual void rollUp() = 0;
    // A level two or more above was picked.
    virtual void showDiagramm(uint64_t diagrammID) = 0;
    // After every pick and from Cancel: the screen closes the picker.
    virtual void dismissRollUpList() = 0;
};
