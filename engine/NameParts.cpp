/*
 * Cuts a name into two views at its last dot, without copying: "a.tar.gz" gives "a.tar" and ".gz",
 * "a.b/c" stays whole.
 */
#include "engine/NameParts.h"

namespace korvel {

NameParts SplitExtension(std::string_view name)
{
    for (std::size_t pos = name.size(); pos-- > 0;) {
        const char c = name[pos];
        if (c == '\\' || c == '/' || c == ':')
            break;
        if (c == '.') {
            if (pos == 0)
                break;
            return {name.substr(0, pos), name.substr(pos)};
        }
    }
    return {name, {}};
}

}  // namespace korvel
