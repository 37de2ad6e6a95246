#pragma once
// An RFC 4180 reader for the CSV the reports write.
#include <string>
#include <vector>

namespace csvread {

// CSV read as RFC 4180 readers read it (Python's csv module among them), with the
// report's ";" between cells: a cell that starts with a double quote runs to the closing
// quote, a doubled quote inside standing for one; outside quotes a line feed, a carriage
// return or the two together end the row.
inline std::vector<std::vector<std::string>> readCSV(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false, any = false;
    auto endRow = [&] {
        row.push_back(cell);
        rows.push_back(row);
        row.clear();
        cell.clear();
        any = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"' && cell.empty()) {
            quoted = true;
            any = true;
        } else if (c == ';') {
            row.push_back(cell);
            cell.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRow();
        } else {
            cell += c;
            any = true;
        }
    }
    if (any) endRow();
    return rows;
}

}  // namespace csvread
