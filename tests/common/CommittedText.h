#pragma once
// A text a test makes, held line by line against a committed fixture under tests/fixtures
// (PLENVIO_UPDATE_FIXTURES writes the fixture instead), so that a failure names the line and
// the "case ..." heading above it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/common/TestHome.h"

namespace plenvio_test {

// `same(expected, actual)` decides a line (nothing: equal to the letter). Answers how many
// lines it let pass that are not equal to the letter; -1 after a failure.
inline int compareWithCommitted(const std::string& name, const std::string& now,
                                const std::function<bool(const std::string&, const std::string&)>& same = {}) {
    const auto file = fixture(name);
    if (std::getenv("PLENVIO_UPDATE_FIXTURES") != nullptr) {
        std::ofstream(file) << now;
        return 0;
    }
    std::ifstream in(file);
    if (!in) {
        ADD_FAILURE() << "no fixture " << file;
        return -1;
    }
    std::stringstream committed;
    committed << in.rdbuf();
    std::istringstream a(committed.str()), b(now);
    std::string expectedLine, actualLine, heading;
    int differing = 0;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, expectedLine));
        const bool moreB = static_cast<bool>(std::getline(b, actualLine));
        if (!moreA && !moreB) return differing;
        if (moreA && expectedLine.rfind("case ", 0) == 0) heading = expectedLine;
        if (moreA != moreB) {
            ADD_FAILURE() << "line " << line << " after " << heading << ": " << (moreA ? "missing" : "more than committed");
            return -1;
        }
        if (same ? !same(expectedLine, actualLine) : expectedLine != actualLine) {
            ADD_FAILURE() << "line " << line << " in " << heading << "\n expected: " << expectedLine
                          << "\n actual:   " << actualLine;
            return -1;
        }
        differing += expectedLine != actualLine;
    }
}

}  // namespace plenvio_test
