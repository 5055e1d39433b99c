#pragma once

#include <QIcon>
#include <string>
#include <string_view>

namespace korvel {

// The type description and icon of an entry, by name only: the entry is never opened.
struct FileTypeInfo {
    std::string typeText;  // the MIME type's German comment, at most 79 characters
    int iconIndex = -1;    // one index per MIME type, for FileTypeIcon
};

// Looked up once per type and cached for the life of the process; names that share the
// part that decides their type share one lookup. Safe from any thread; the reference
// stays valid for good.
const FileTypeInfo& LookUpFileType(std::string_view name, bool isFolder);

// The type text of a MIME comment: UTF-8, cut to at most 79 characters, never inside one.
std::string TypeTextFromComment(const QString& comment);

// The small icon of a type index from LookUpFileType: the icon theme's icon for the
// type, else its generic icon, else a built-in one. Loaded on first use, on the
// user-interface thread only.
QIcon FileTypeIcon(int iconIndex);

}  // namespace korvel
