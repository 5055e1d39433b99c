#pragma once

#include <string>
#include <string_view>

namespace korvel {

// The program's version data, compiled in from the build's project version.

// A string entry by its name, as UTF-8: "ProductName", "LegalCopyright",
// "CompanyName", "FileDescription", "FileVersion", "ProductVersion", "InternalName",
// "OriginalFilename". Names match without regard to letter case; an unknown name
// gives the empty string.
std::string GetVersionString(std::string_view entryName);

// The first `parts` (1 to 4) numbers of the file version joined by "." ("1.0" for 2,
// "1.0.0.0" for 4); any other count gives the empty string.
std::string GetFileVersionText(int parts);

}  // namespace korvel
