#pragma once

#include <string_view>

namespace korvel {

// A name split at the dot of its extension. Both parts view the name they came from.
struct NameParts {
    std::string_view stem;       // the name without its extension
    std::string_view extension;  // from the dot to the end, dot included; empty when none
};

// Searches backwards for the last dot and gives up at a backslash, slash or colon, so
// the dot of a folder part never counts. A dot in front (".profile") starts no
// extension; a trailing dot is the extension ".".
NameParts SplitExtension(std::string_view name);

}  // namespace korvel
