// Regular expressions for the tests that read documents and package fields.
// They go through this one unit: <regex> is the costliest header of the suite
// to compile, in every unit that includes it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

// An ECMAScript regular expression, compiled once.
class Pattern {
public:
    // Each group of a match, the whole match first.
    using Groups = std::vector<std::string>;

    explicit Pattern(const std::string &expression);
    ~Pattern();
    Pattern(const Pattern &) = delete;
    Pattern &operator=(const Pattern &) = delete;

    // The groups where the pattern matches the whole text.
    std::optional<Groups> match(const std::string &text) const;
    // The groups of its first match in the text.
    std::optional<Groups> search(const std::string &text) const;
    // The groups of each of its matches in the text, in order.
    std::vector<Groups> searchAll(const std::string &text) const;
    // The text with each match replaced by `with`, where $1 stands for its
    // first group.
    std::string replaceAll(const std::string &text, const std::string &with) const;

private:
    struct Compiled;
    std::unique_ptr<const Compiled> compiled_;
};

}  // namespace sandbox
