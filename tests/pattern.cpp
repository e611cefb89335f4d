/*
 * Runs std::regex behind a type defined only here. Its const methods share one compiled
 * expression, and groupsOf copies each result into strings that outlive the searched text.
 */
#include "pattern.hpp"

#include <regex>

namespace sandbox {

struct Pattern::Compiled {
    std::regex regex;
};

namespace {

Pattern::Groups groupsOf(const std::smatch &match) {
    Pattern::Groups groups;
    // A group that took no part gives an empty string, so indexes hold: (a)|(b) on "b" gives "b",
    // "", "b".
    for (const auto &group : match)
        groups.push_back(group.str());
    return groups;
}

}  // namespace

Pattern::Pattern(const std::string &expression) : compiled_(new Compiled{std::regex(expression)}) {}

// Defaulted here because unique_ptr's deleter needs Compiled complete.
Pattern::~Pattern() = default;

std::optional<Pattern::Groups> Pattern::match(const std::string &text) const {
    std::smatch match;
    if (!std::regex_match(text, match, compiled_->regex))
        return std::nullopt;
    return groupsOf(match);
}

std::optional<Pattern::Groups> Pattern::search(const std::string &text) const {
    std::smatch match;
    if (!std::regex_search(text, match, compiled_->regex))
        return std::nullopt;
    return groupsOf(match);
}

std::vector<Pattern::Groups> Pattern::searchAll(const std::string &text) const {
    std::vector<Groups> matches;
    // Empty matches count too: x* on "ab" gives three.
    for (std::sregex_iterator at(text.begin(), text.end(), compiled_->regex), end; at != end; ++at)
        matches.push_back(groupsOf(*at));
    return matches;
}

std::string Pattern::replaceAll(const std::string &text, const std::string &with) const {
    return std::regex_replace(text, compiled_->regex, with);
}

}  // namespace sandbox
