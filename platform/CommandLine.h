#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// The arguments after the program's name, byte for byte as the process got them.
std::vector<std::string> ProgramArguments(int argc, const char* const* argv);

// What the command line asks for, read before any window or display exists:
// - "-h"/"--help" and "-v"/"--version" answer and end the program;
// - Qt's own options ("-style NAME", "-platform NAME", "-reverse" …, also with two
//   dashes) are kept for Qt, each with its value;
// - "--" ends the options: everything after it is a path, whatever it begins with;
// - any other argument that begins with "-" (but "-" alone) is refused;
// - the rest are paths, byte for byte.
// Qt takes its options out of everything it is given, a file named "-reverse" behind
// "--" included, so it is given only the options found here.
struct CommandLineRequest {
    enum class Kind { Run, Help, Version, Refused };
    Kind kind = Kind::Run;
    std::vector<std::string> paths;
    std::vector<std::string> qtOptions;
    // For Refused: the argument that was refused, and whether it was a known option
    // that lacked its value.
    std::string refusedArgument;
    bool missingValue = false;
};
CommandLineRequest ParseCommandLine(const std::vector<std::string>& arguments);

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
