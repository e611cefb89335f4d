// The release's architectures as packaging/release-architectures lists them
// (its head tells each column), for the tests that hold a file to the list.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pattern.hpp"
#include "sandbox.hpp"

namespace architectures {

inline const std::string kList = "packaging/release-architectures";

// The columns of a row that the tests read; a - of the list is empty here.
struct Architecture {
    std::size_t line;  // of its row in the list, from 1
    std::string debian;
    std::string rpm;
    std::string musl;       // empty where the release has no static build
    std::string archlinux;  // the PKGBUILD's name
    std::string deb;        // the first Debian release with it, where later than 11
    std::string machine;    // the ELF machine, as readelf -h names it
    std::string readme;     // the machine, as the README's table names it
};

// Every row of the list under sourceDir, in its order. A row that lacks a
// column, or a list without rows, fails the test that reads it.
inline std::vector<Architecture> read(const std::string &sourceDir) {
    static const sandbox::Pattern row(
        R"(([^ ]+) +[^ ]+ +[^ ]+ +([^ ]+) +(?:yes|no) +([^ ]+) +[^ ]+ +([^ ]+) +([^ ]+) +([^ |](?:.*[^ ])?) *\| *([^ ].*?) *)"
    );
    std::istringstream lines(sandbox::readFile(sourceDir + "/" + kList));
    std::vector<Architecture> list;
    std::string text;
    for (std::size_t number = 1; std::getline(lines, text); ++number) {
        if (text.empty() || text.starts_with('#'))
            continue;
        const auto groups = row.match(text);
        if (!groups) {
            ADD_FAILURE() << kList << ":" << number << ": the row lacks a column: " << text;
            continue;
        }
        const auto &cell = *groups;
        const auto column = [&](std::size_t i) { return cell[i] == "-" ? std::string() : cell[i]; };
        list.push_back({number, cell[1], cell[2], column(3), column(4), column(5), cell[6], cell[7]});
    }
    if (list.empty())
        ADD_FAILURE() << sourceDir << "/" << kList << " lists no architecture";
    return list;
}

}  // namespace architectures
