#pragma once
// The zip exchange file: writing a diagram with what it uses, and reading one back.
#include <memory>
#include <string>

class kivDiagramm;

class kivLntArchiver {
public:
    // Opens the file at `path` for reading (`import`) or writing.
    kivLntArchiver(const std::string& path, bool import);
    // Writes the diagram; YES when the file was written.
    bool exportDiagram(const std::shared_ptr<kivDiagramm>& diagram);

private:
    std::string path_;
    bool import_;
};
