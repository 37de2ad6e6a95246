#pragma once
// A drawing layer of a diagram: an object link of type 5 whose owner is the diagram. Its
// order number is its place in the diagram's layer list (layer n is bit n of object masks).
#include "core/kivObjectLink.h"

class kivDiagramLayer : public kivObjectLink {
public:
    static std::shared_ptr<kivDiagramLayer> create();
    void init() override;
    // A new layer with the same name and number; no owner, no row.
    std::shared_ptr<kivDiagramLayer> copy() const;

    std::string codingClassName() const override { return "kivDiagramLayer"; }

    const OptString& name() const { return strParm(); }
    void setName(const OptString& name);
    int64_t orderNo() const { return intParm(); }
    void setOrderNo(int64_t orderNo);
    // The name, or "Base layer" / "Layer <n>" for an unnamed layer.
    std::string safeName() const;
};
