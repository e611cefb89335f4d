// Both manual pages as groff (what man-db's man uses) and mandoc render them:
// the same words in the same order, each quotation closed on its line around
// one phrase, so that no placeholder's quote wanders to the end of its table
// row, and no cross reference run into the word after it.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "pattern.hpp"
#include "sandbox.hpp"

namespace {

const std::string kManDir = SYSGLINT_MAN_DIR;

bool onPath(const std::string &tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Skips the test without the tool, or fails it where skips are not allowed.
#define TOOL_REQUIRED(tool, package)                                                                \
    do {                                                                                            \
        if (!onPath(tool)) {                                                                        \
            if (::sandbox::skipIsFailure())                                                         \
                FAIL() << tool << " is not installed (apt-get install " package ")";                \
            GTEST_SKIP() << tool << " is not installed (apt-get install " package "); skipping it"; \
        }                                                                                           \
    } while (0)

struct Rendering {
    std::string text;
    std::string errors;
    int status = -1;
};

// Standard output and standard error of a shell command line.
Rendering run(const std::string &command) {
    char errorPath[] = "/tmp/sysglint-man-XXXXXX";
    const int errorFd = mkstemp(errorPath);
    if (errorFd < 0)
        return {};
    close(errorFd);
    Rendering rendering;
    if (FILE *pipe = popen((command + " 2>" + errorPath).c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            rendering.text.append(buffer, got);
        const int status = pclose(pipe);
        rendering.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    rendering.errors = sandbox::readFile(errorPath);
    unlink(errorPath);
    return rendering;
}

// Lines wide enough that nothing wraps or is hyphenated, so that the two
// renderers' words can be compared; groff writes plain text without bold or
// underlining.
Rendering withGroff(const std::string &page) {
    return run("groff -mandoc -Tutf8 -P-cbou -rLL=1000n -ww '" + page + "'");
}
Rendering withMandoc(const std::string &page) { return run("mandoc -Tutf8 -O width=1000 '" + page + "'"); }

// The text as a reader sees it: mandoc's overstriking (a character, a
// backspace, the character again) undone, and the header and footer lines,
// which name the system differently in each renderer, left out.
std::vector<std::string> bodyLines(std::string_view rendered) {
    std::string plain;
    for (const char c : rendered) {
        if (c != '\b') {
            plain += c;
            continue;
        }
        // Drop the whole UTF-8 character before the backspace.
        while (!plain.empty() && (static_cast<unsigned char>(plain.back()) & 0xC0) == 0x80)
            plain.pop_back();
        if (!plain.empty())
            plain.pop_back();
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = plain.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(plain.substr(start, end - start));
    lines.push_back(plain.substr(start));
    const auto blank = [](const std::string &line) { return line.find_first_not_of(' ') == std::string::npos; };
    while (!lines.empty() && blank(lines.front()))
        lines.erase(lines.begin());
    while (!lines.empty() && blank(lines.back()))
        lines.pop_back();
    if (lines.size() < 2)
        return {};
    return {lines.begin() + 1, lines.end() - 1};
}

// Whether a word is dashes alone, in any glyph. The dash of the NAME line is
// one em dash in groff 1.22 and 1.23, two in groff 1.24, an en dash in mandoc.
bool onlyDashes(std::string_view word) {
    static constexpr std::string_view kDashes[] = {"-", "\u2010", "\u2012", "\u2013", "\u2014", "\u2015", "\u2212"};
    if (word.empty())
        return false;
    while (!word.empty()) {
        const auto *dash = std::find_if(std::begin(kDashes), std::end(kDashes), [word](std::string_view glyph) {
            return word.starts_with(glyph);
        });
        if (dash == std::end(kDashes))
            return false;
        word.remove_prefix(dash->size());
    }
    return true;
}

// The words in order, a word of dashes alone being the same word whatever its
// glyphs.
std::vector<std::string> wordsOf(const std::vector<std::string> &lines) {
    std::vector<std::string> words;
    for (const auto &line : lines) {
        std::size_t at = 0;
        while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
            const auto end = line.find(' ', at);
            std::string word = line.substr(at, end - at);
            words.push_back(onlyDashes(word) ? "-" : word);
            at = end;
        }
    }
    return words;
}

// Every cross reference, such as "uname(2)", stands apart from the word after
// it; returns the lines where one does not.
std::string runTogetherReferences(const std::vector<std::string> &lines) {
    static const sandbox::Pattern joined(R"([A-Za-z0-9_]\([1-9]\)[A-Za-z0-9])");
    std::string faults;
    for (const auto &line : lines)
        if (joined.search(line))
            faults += "a cross reference runs into the next word: " + line + "\n";
    return faults;
}

// Every opening quote, single or double, has its closing quote later on the
// same line, with no other opening quote between them and no gap of two or
// more spaces (the space between two columns) inside; returns what is wrong.
std::string quotationFaults(const std::vector<std::string> &lines) {
    struct Pair {
        std::string_view open, close;
    };
    const Pair pairs[] = {{"\u2018", "\u2019"}, {"\u201c", "\u201d"}};
    std::string faults;
    for (const auto &line : lines) {
        for (const auto &[open, close] : pairs) {
            for (auto at = line.find(open); at != std::string::npos; at = line.find(open, at + open.size())) {
                const auto inside = at + open.size();
                const auto end = line.find(close, inside);
                const auto nextOpen = line.find(open, inside);
                const std::string_view quoted(
                    line.data() + inside, (end == std::string::npos ? line.size() : end) - inside
                );
                if (end == std::string::npos)
                    faults += "not closed on its line: " + line + "\n";
                else if (nextOpen < end)
                    faults += "another quotation opens inside: " + line + "\n";
                else if (quoted.find("  ") != std::string_view::npos)
                    faults += "closes past a column gap: " + line + "\n";
            }
        }
    }
    return faults;
}

class ManPage : public ::testing::TestWithParam<std::string> {
protected:
    std::string path() const { return kManDir + "/" + GetParam(); }
};

TEST_P(ManPage, GroffAndMandocShowTheSameWords) {
    TOOL_REQUIRED("groff", "groff-base");
    TOOL_REQUIRED("mandoc", "mandoc");
    const auto groff = withGroff(path());
    const auto mandoc = withMandoc(path());
    ASSERT_EQ(groff.status, 0) << groff.errors;
    ASSERT_EQ(mandoc.status, 0) << mandoc.errors;
    EXPECT_EQ(groff.errors, "") << "groff warns";
    const auto groffWords = wordsOf(bodyLines(groff.text));
    const auto mandocWords = wordsOf(bodyLines(mandoc.text));
    ASSERT_FALSE(groffWords.empty());
    std::size_t same = 0;
    while (same < groffWords.size() && same < mandocWords.size() && groffWords[same] == mandocWords[same])
        ++same;
    if (same == groffWords.size() && same == mandocWords.size())
        return;
    const auto around = [same](const std::vector<std::string> &words) {
        std::string text;
        for (std::size_t i = same < 8 ? 0 : same - 8; i < words.size() && i < same + 8; ++i)
            text += (i == same ? "[" + words[i] + "]" : words[i]) + " ";
        return text;
    };
    ADD_FAILURE() << "the renderings part at word " << same << " (groff " << groffWords.size() << " words, mandoc "
                  << mandocWords.size() << ")\ngroff:  " << around(groffWords) << "\nmandoc: " << around(mandocWords);
}

// What each renderer sets must read right by itself too: a fault that both
// make alike leaves their words the same.
TEST_P(ManPage, QuotationsAndCrossReferencesReadRight) {
    TOOL_REQUIRED("groff", "groff-base");
    TOOL_REQUIRED("mandoc", "mandoc");
    using Renderer = Rendering (*)(const std::string &);
    const std::pair<const char *, Renderer> renderers[] = {{"groff", withGroff}, {"mandoc", withMandoc}};
    for (const auto &[tool, render] : renderers) {
        const auto rendering = render(path());
        ASSERT_EQ(rendering.status, 0) << tool << ": " << rendering.errors;
        const auto lines = bodyLines(rendering.text);
        ASSERT_FALSE(lines.empty()) << tool;
        const auto faults = quotationFaults(lines) + runTogetherReferences(lines);
        EXPECT_TRUE(faults.empty()) << tool << ":\n" << faults;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ManPage, ::testing::Values("sysglint.1", "sysglint.new.1"),
    [](const ::testing::TestParamInfo<std::string> &info) {
        std::string name = info.param;
        for (char &c : name)
            if (c == '.')
                c = '_';
        return name;
    }
);

}  // namespace
