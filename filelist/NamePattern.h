#pragma once

#include <string_view>
#include <vector>

namespace korvel {

// A file-name pattern read once and matched against many names: letter case ignored
// through simple case folding of each character, "*" any run, "?" one character,
// everything else literal, "*.*" every name, a pattern holding "/" no name.
class NamePattern {
public:
    explicit NamePattern(std::string_view pattern);

    bool Matches(std::string_view name) const;
    bool MatchesEverything() const { return m_kind == Kind::Everything; }
    bool MatchesNothing() const { return m_kind == Kind::Nothing; }

private:
    enum class Kind { Everything, Nothing, Glob };
    Kind m_kind = Kind::Glob;
    std::vector<char32_t> m_elements;  // folded characters and the two wildcards
};

}  // namespace korvel
