#include "platform/CommandLine.h"

#include "platform/Shell.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace korvel {

namespace {

// The working folder's bytes; empty when it cannot be read (it was removed, or a
// parent is not readable).
std::string WorkingFolder()
{
    std::size_t size = PATH_MAX;
    for (int attempt = 0; attempt < 8; ++attempt, size *= 2) {
        auto buffer = std::make_unique<char[]>(size);
        if (::getcwd(buffer.get(), size) != nullptr)
            return buffer.get();
        if (errno != ERANGE)
            return {};
    }
    return {};
}

}  // namespace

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
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : argument.substr(0, slash + 1);
    if (!folder.empty() && folder.front() == '/')
        return NormalFolderPath(folder);
    const std::string working = WorkingFolder();
    if (working.empty())
        return {};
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
    if (home.empty() || home.front() != '/' || !FolderExists(home))
        return "/";
    return NormalFolderPath(home);
}

}  // namespace korvel
