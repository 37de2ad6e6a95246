#pragma once
// The start date of the project a diagram forms: the start of the plan timing of the first
// object of its critical chain, as the project analysis finds it.
#include <memory>
#include <optional>

class kivDiagramm;

std::optional<double> projectStartDate(const std::shared_ptr<kivDiagramm>& diagram);
