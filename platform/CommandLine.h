#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// The arguments after the program's name, byte for byte as the process got them.
std::vector<std::string> ProgramArguments(int argc, const char* const* argv);

// The file-name part of an argument: what follows its last "/", or the whole argument
// when it has none.
std::string ArgumentFileName(std::string_view argument);

// The folder of an argument as an absolute path ending with "/". A shell passes paths
// relative to its working folder, so a relative argument is taken relative to ours.
// "." and ".." are resolved by name and repeated "/" collapsed, so that the folder
// tree, which knows every folder by one path only, can show it. Empty for a relative
// argument when the working folder cannot be read (it was removed).
std::string ArgumentFolder(std::string_view argument);

// Where the program starts without arguments: the user's home folder ($HOME, or the
// user's entry in the password database when HOME is unset), as a normal folder path
// ending with "/"; the root folder when that names no existing folder.
std::string HomeFolder();

// An absolute path with "." and ".." resolved by name and repeated "/" collapsed;
// a ".." at the root stays at the root. Always ends with "/".
std::string NormalFolderPath(std::string_view absolutePath);

}  // namespace korvel
