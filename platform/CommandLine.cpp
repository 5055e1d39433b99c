/*
 * Sorts the program's arguments into paths, options to hand on to Qt, and early answers such as
 * help, version or a refusal, then turns path arguments into a file name and a normalized folder.
 * Parsing is one pass from left to right that touches neither the file system nor any shared
 * state. Folder results, including the home folder, go through the same purely textual
 * normalization, so equal spellings end as one string. Only relative arguments need the working
 * folder.
 */
#include "platform/CommandLine.h"

#include "platform/Shell.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <algorithm>
#include <array>
#include <pwd.h>
#include <unistd.h>

namespace korvel {

namespace {

// The working folder's bytes; empty when it cannot be read (it was removed, or a
// parent is not readable).
std::string WorkingFolder()
{
    std::size_t size = PATH_MAX;
    // Starts at PATH_MAX and doubles after each ERANGE, so the eighth and last attempt has 128
    // times PATH_MAX.
    for (int attempt = 0; attempt < 8; ++attempt, size *= 2) {
        auto buffer = std::make_unique<char[]>(size);
        if (::getcwd(buffer.get(), size) != nullptr)
            return buffer.get();
        // Only ERANGE means the buffer was too small; a larger one would not cure another error.
        if (errno != ERANGE)
            return {};
    }
    return {};
}

// The options that QGuiApplication and QApplication take out of the command line, as
// their documentation lists them; the first group takes a value.
constexpr std::array<std::string_view, 15> QtOptionsWithValue = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qmljsdebugger", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle", "-session", "-display", "-geometry", "-title", "-name", "-style",
    "-stylesheet"};
constexpr std::array<std::string_view, 5> QtFlags = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& options, std::string_view option)
{
    return std::find(options.begin(), options.end(), option) != options.end();
}

// Qt reads "--style" as "-style".
std::string_view SingleDash(std::string_view option)
{
    // Takes off one dash only: "---style" becomes "--style", which matches no entry in the lists.
    return option.starts_with("--") ? option.substr(1) : option;
}

CommandLineRequest Answer(CommandLineRequest::Kind kind)
{
    CommandLineRequest request;
    request.kind = kind;
    return request;
}

CommandLineRequest Refusal(const std::string& argument, bool missingValue)
{
    CommandLineRequest request = Answer(CommandLineRequest::Kind::Refused);
    request.refusedArgument = argument;
    request.missingValue = missingValue;
    return request;
}

}  // namespace

CommandLineRequest ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLineRequest request;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The size test comes first, so front() is never called on an empty argument; that one,
        // like "-", counts as a path.
        if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
            request.paths.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // The first deciding argument wins: "-x --help" is refused, while "--help -x" gives help,
        // and paths gathered so far are dropped.
        if (argument == "-h" || argument == "--help")
            return Answer(CommandLineRequest::Kind::Help);
        if (argument == "-v" || argument == "--version")
            return Answer(CommandLineRequest::Kind::Version);
        const std::string_view option = SingleDash(argument);
        // QApplication also reads "-style=NAME" and "-stylesheet=FILE".
        const std::string_view name = option.substr(0, option.find('='));
        // Without "=" the name is the whole option and this branch is passed over. "-platform=x"
        // also fails the lists below, which match whole options, and is refused.
        if (name != option && (name == "-style" || name == "-stylesheet")) {
            request.qtOptions.push_back(argument);
        } else if (OneOf(QtFlags, option)) {
            request.qtOptions.push_back(argument);
        } else if (OneOf(QtOptionsWithValue, option)) {
            if (i + 1 == arguments.size())
                return Refusal(argument, true);
            request.qtOptions.push_back(argument);
            // Advancing i consumes the value unexamined, so in "-title --" the "--" is a title and
            // does not end the options.
            request.qtOptions.push_back(arguments[++i]);
        } else {
            return Refusal(argument, false);
        }
    }
    return request;
}

std::vector<std::string> ProgramArguments(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

std::string ArgumentFileName(std::string_view argument)
{
    const std::size_t slash = argument.rfind('/');
    return std::string(slash == std::string_view::npos ? argument : argument.substr(slash + 1));
}

std::string ArgumentFolder(std::string_view argument)
{
    const std::size_t slash = argument.rfind('/');
    // Keeps the slash, so "/file" yields "/" and still counts as absolute, while "file" yields an
    // empty folder.
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : argument.substr(0, slash + 1);
    if (!folder.empty() && folder.front() == '/')
        return NormalFolderPath(folder);
    const std::string working = WorkingFolder();
    if (working.empty())
        return {};
    // An empty folder leaves just the working folder; doubled slashes, as when that is "/", vanish
    // in the normalization.
    return NormalFolderPath(working + "/" + std::string(folder));
}

std::string NormalFolderPath(std::string_view absolutePath)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= absolutePath.size()) {
        std::size_t end = absolutePath.find('/', start);
        if (end == std::string_view::npos)
            end = absolutePath.size();
        const std::string_view part = absolutePath.substr(start, end - start);
        // "/a/../b" collects "a", drops it here, then collects "b", giving "/b/".
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string path = "/";
    for (std::string_view part : parts) {
        path += part;
        path += '/';
    }
    return path;
}

std::string HomeFolder()
{
    std::string home;
    if (const char* variable = std::getenv("HOME"))
        home = variable;
    else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
        home = user->pw_dir;
    // A HOME that is set but empty ends here at "/", without asking the password database.
    if (home.empty() || home.front() != '/' || !FolderExists(home))
        return "/";
    return NormalFolderPath(home);
}

}  // namespace korvel
