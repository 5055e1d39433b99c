#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// The MIME database picks a type by name from the set of its glob patterns that match
// the name (weights and pattern lengths only rank that set). Two names that match the
// same patterns therefore get the same type, and one lookup can serve both.
//
// FileTypeKeys reduces a name to a key with that property. Patterns of the form "*"
// followed by a fixed number of plain ASCII characters or classes ("*.txt", "*.tar.gz",
// "*.C", "*~", "*.[1-9]") form a reversed trie; the key is the longest tail of the name
// that the trie can still walk (letter case ignored), in the name's own case, since a
// pattern can be case-sensitive. Every other pattern (literal names such as "makefile",
// prefixes such as "readme*", "*.so.[0-9]*") is tested against the name with a matcher
// that may say yes too often but never says no wrongly; a name that may match one of them
// gets no key and needs a lookup of its own. So does a name whose decisive tail holds a
// character beyond ASCII, since case mapping could turn it into one a pattern holds, and
// a name that the trie takes in whole.
class FileTypeKeys {
public:
    explicit FileTypeKeys(const std::vector<std::string>& globPatterns);

    // The tail of name that decides its type, or nothing when the name needs its own lookup.
    std::optional<std::string_view> KeyOf(std::string_view name) const;

    struct Element {
        enum Kind : std::uint8_t { Literal, AnyOne, Class, Star };
        Kind kind = Literal;
        char32_t character = 0;                              // Literal
        std::vector<std::pair<char32_t, char32_t>> ranges;   // Class
        bool negated = false;                                // Class
    };
    using Pattern = std::vector<Element>;

private:
    // A name may match such a pattern only where it holds the pattern's longest run of
    // plain ASCII characters, which rules out most names before the matcher runs.
    // One whose first element is a plain ASCII character can only match a name that
    // begins with the pattern's leading run of them.
    struct ComplexPattern {
        Pattern elements;
        std::string requiredText;  // lower case; may be empty
        std::string leadingText;   // lower case; empty unless the pattern begins with a plain character
        std::size_t fixedLength = 0;     // the characters of every name it matches; 0 when it holds a star
    };

    // Trie nodes in breadth-first order: the children of a node stand side by side in
    // character order, found through a bitmap of the characters they stand for.
    // A child's place is found by counting the edges below its character: the count up to
    // each block of eight characters is kept, and the rest counted in one byte (without a
    // popcount instruction, std::popcount is a library call here).
    struct Node {
        std::uint64_t edges[2] = {0, 0};
        std::int32_t firstChild = 0;
        std::array<std::uint8_t, 16> edgesBeforeBlock{};
    };

    void BuildTrie(const std::vector<Pattern>& suffixPatterns);
    const Node* ChildOf(const Node& node, unsigned char character) const;
    static bool HasChildren(const Node& node);
    void AddComplex(Pattern pattern);
    bool MayMatchComplex(std::string_view name) const;

    std::vector<Node> m_nodes;
    std::vector<ComplexPattern> m_complexAlways;                 // first element not plain ASCII
    std::array<std::vector<ComplexPattern>, 128> m_complexByFirst;  // by the lower-case first character
};

}  // namespace korvel
