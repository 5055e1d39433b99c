#pragma once

#include <string>
#include <string_view>

namespace korvel::test {

// A case folding for tests of the rename batch that need none of Unicode: only the
// letters A to Z become a to z.
inline std::string FoldAscii(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

}  // namespace korvel::test
