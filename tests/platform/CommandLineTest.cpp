/*
 * Checks the path from raw argv to a parsed request, and from single path arguments to a file name
 * and an absolute folder. Arguments travel as plain byte strings, so names that are not valid
 * UTF-8 must come through unchanged. Relative arguments are resolved against the process's working
 * folder, and the start folder comes from HOME or the password database. The tests therefore touch
 * process-wide state: one changes the working folder and puts it back, another replaces HOME.
 */
#include "platform/CommandLine.h"

#include "common/ScopedEnvironmentVariable.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <pwd.h>
#include <cstdlib>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace korvel {
namespace {

// Builds the prefix expected for relative arguments. The root already ends in a slash, and adding
// another would give "//". The check is an EXPECT because gtest's fatal ASSERT macros cannot be
// used in a function that returns a value.
std::string WorkingFolderWithSlash()
{
    char buffer[PATH_MAX];
    EXPECT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    const std::string folder = buffer;
    return folder == "/" ? folder : folder + "/";
}

TEST(CommandLineTest, ArgumentsAreKeptByteForByteAfterTheProgramName)
{
    const char* argv[] = {"korvel", "/tmp/caf\xE9.jpg", "", "-x", "a b"};
    EXPECT_EQ(ProgramArguments(5, argv), (std::vector<std::string>{"/tmp/caf\xE9.jpg", "", "-x", "a b"}));
    // The same array with a count of 1 must give nothing, so the count decides where reading ends,
    // not the contents.
    EXPECT_TRUE(ProgramArguments(1, argv).empty());
}

TEST(CommandLineTest, OptionsArePathsAfterDoubleDashAndQtKeepsOnlyItsOwn)
{
    using Kind = CommandLineRequest::Kind;
    using Words = std::vector<std::string>;
    struct Case {
        const char* name;
        Words arguments;
        Kind kind;
        Words paths;
        Words qtOptions;
        std::string refused;
    };
    // An option that takes a value claims the next argument even if it starts with a dash:
    // "-title" "-x-" both go to qtOptions. With nothing after it, as in a lone "-style", the
    // option is refused. After the first "--" no word is read as an option any more.
    const Case cases[] = {
        {"no arguments", {}, Kind::Run, {}, {}, ""},
        {"paths", {"/f/a.jpg", "b.jpg"}, Kind::Run, {"/f/a.jpg", "b.jpg"}, {}, ""},
        {"help", {"--help"}, Kind::Help, {}, {}, ""},
        {"short help after a path", {"a.jpg", "-h"}, Kind::Help, {}, {}, ""},
        {"version", {"--version"}, Kind::Version, {}, {}, ""},
        {"short version", {"-v"}, Kind::Version, {}, {}, ""},
        {"the first of help and version wins", {"-v", "--help"}, Kind::Version, {}, {}, ""},
        {"unknown long option", {"--rekursiv", "a.jpg"}, Kind::Refused, {}, {}, "--rekursiv"},
        {"unknown short option", {"-x"}, Kind::Refused, {}, {}, "-x"},
        {"a name that looks like an option", {"-Urlaub.jpg"}, Kind::Refused, {}, {}, "-Urlaub.jpg"},
        {"help after double dash is a name", {"--", "--help", "-x.jpg"}, Kind::Run, {"--help", "-x.jpg"}, {}, ""},
        {"a second double dash is a name", {"--", "--"}, Kind::Run, {"--"}, {}, ""},
        {"a lone dash is a name", {"-"}, Kind::Run, {"-"}, {}, ""},
        {"an empty argument is a name", {""}, Kind::Run, {""}, {}, ""},
        {"Qt's option with its value", {"-style", "fusion", "a.jpg"}, Kind::Run, {"a.jpg"}, {"-style", "fusion"}, ""},
        {"Qt's option with two dashes", {"--platform", "xcb"}, Kind::Run, {}, {"--platform", "xcb"}, ""},
        {"Qt's option with an equals sign", {"-style=fusion"}, Kind::Run, {}, {"-style=fusion"}, ""},
        {"Qt's flag", {"a.jpg", "-reverse"}, Kind::Run, {"a.jpg"}, {"-reverse"}, ""},
        {"Qt's option behind double dash is a name", {"--", "-reverse"}, Kind::Run, {"-reverse"}, {}, ""},
        {"Qt's option without its value", {"-style"}, Kind::Refused, {}, {}, "-style"},
        {"an equals sign on a flag", {"-reverse=1"}, Kind::Refused, {}, {}, "-reverse=1"},
        {"a value that begins with a dash", {"-title", "-x-"}, Kind::Run, {}, {"-title", "-x-"}, ""},
        {"bytes that are no UTF-8", {"--", "-caf\xE9"}, Kind::Run, {"-caf\xE9"}, {}, ""},
    };
    for (const Case& c : cases) {
        const CommandLineRequest request = ParseCommandLine(c.arguments);
        EXPECT_EQ(request.kind, c.kind) << c.name;
        EXPECT_EQ(request.paths, c.paths) << c.name;
        EXPECT_EQ(request.qtOptions, c.qtOptions) << c.name;
        EXPECT_EQ(request.refusedArgument, c.refused) << c.name;
        // Only one row may set missingValue, and it is recognised by its name, so renaming that
        // row means changing this string too. The std::string makes this a comparison of
        // characters rather than of pointers.
        EXPECT_EQ(request.missingValue, c.name == std::string("Qt's option without its value")) << c.name;
    }
}

TEST(CommandLineTest, FileNameIsWhatFollowsTheLastSlash)
{
    struct Case {
        const char* argument;
        const char* fileName;
    };
    const Case cases[] = {
        {"/home/u/Fotos/a.jpg", "a.jpg"},
        {"/home/u/Fotos", "Fotos"},
        {"/home/u/Fotos/", ""},
        {"a.jpg", "a.jpg"},
        {"Fotos/a b.jpg", "a b.jpg"},
        {"C:\\Fotos\\a.jpg", "C:\\Fotos\\a.jpg"},  // only "/" separates on Linux
        {"/x/caf\xE9.jpg", "caf\xE9.jpg"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArgumentFileName(c.argument), c.fileName) << c.argument;
}

TEST(CommandLineTest, FolderIsAbsoluteWithOneSlashBetweenNamesAndAtTheEnd)
{
    // Read at run time, because the results for relative arguments depend on where the tests are
    // started.
    const std::string here = WorkingFolderWithSlash();
    struct Case {
        std::string argument;
        std::string folder;
    };
    // "/home/./u/../v/a.jpg" loses its last part, then "." vanishes and ".." takes "u" away, which
    // leaves "/home/v/". At the root ".." has nothing to remove and stays at "/". Three dots are
    // an ordinary name.
    const Case cases[] = {
        {"/home/u/Fotos/a.jpg", "/home/u/Fotos/"},
        {"/home/u/Fotos", "/home/u/"},
        {"/home/u/Fotos/", "/home/u/Fotos/"},
        {"/a.jpg", "/"},
        {"//home///u//a.jpg", "/home/u/"},
        {"/home/./u/../v/a.jpg", "/home/v/"},
        {"/../../a.jpg", "/"},
        {"/home/u/caf\xE9/a.jpg", "/home/u/caf\xE9/"},
        {"/home/u/...//a.jpg", "/home/u/.../"},
        {"a.jpg", here},
        {"./a.jpg", here},
        {"Fotos/a.jpg", here + "Fotos/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArgumentFolder(c.argument), c.folder) << c.argument;
}

TEST(CommandLineTest, RelativeArgumentsFollowTheWorkingFolder)
{
    char previous[PATH_MAX];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // A writable array, since mkdtemp replaces the X characters in place with the name it created.
    char base[] = "/tmp/korvel-cmdline-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    const std::string root = base;
    ASSERT_EQ(::mkdir((root + "/a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/a/b").c_str(), 0755), 0);

    ASSERT_EQ(::chdir((root + "/a/b").c_str()), 0);
    EXPECT_EQ(ArgumentFolder("x"), root + "/a/b/");
    EXPECT_EQ(ArgumentFolder("../x"), root + "/a/");
    // From a/b, two steps up reach the root folder, then "a", "." and "b/c" lead down again. "c"
    // was not created, so the answer must not depend on the folder existing.
    EXPECT_EQ(ArgumentFolder("../../a/./b/c/x"), root + "/a/b/c/");
    ASSERT_EQ(::chdir("/"), 0);
    EXPECT_EQ(ArgumentFolder("x"), "/");
    EXPECT_EQ(ArgumentFolder("../x"), "/");

    // The working folder belongs to the whole process, so it is restored for whatever runs next.
    // The folders are then removed from the innermost outwards, as rmdir takes only empty ones.
    ASSERT_EQ(::chdir(previous), 0);
    ::rmdir((root + "/a/b").c_str());
    ::rmdir((root + "/a").c_str());
    ::rmdir(root.c_str());
}

TEST(CommandLineTest, HomeFolderIsWhereTheProgramStartsWithoutArguments)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    ASSERT_EQ(::mkdir((base + "/home").c_str(), 0755), 0);
    // Creates an empty file. If open fails, close receives -1 and fails as well, so one assertion
    // covers both calls.
    ASSERT_EQ(::close(::open((base + "/file").c_str(), O_CREAT | O_WRONLY, 0644)), 0);
    struct Case {
        const char* name;
        std::string home;
        std::string expected;
    };
    // A HOME that does not name an existing folder by an absolute path gives "/". The accepted
    // ones come back normalised: "//home/./" after the base becomes "/home/".
    const Case cases[] = {
        {"the home folder", base + "/home", base + "/home/"},
        {"written loosely", base + "//home/./", base + "/home/"},
        {"a missing folder", base + "/gone", "/"},
        {"a file", base + "/file", "/"},
        {"a relative path", "home", "/"},
        {"empty", "", "/"},
    };
    for (const Case& c : cases) {
        const test::ScopedEnvironmentVariable home("HOME", QByteArray::fromStdString(c.home));
        EXPECT_EQ(HomeFolder(), c.expected) << c.name;
    }

    // Unset and empty are different cases: an empty HOME gave "/" above, while an unset one leads
    // to the password database.
    const test::ScopedEnvironmentVariable keep("HOME", "");
    ::unsetenv("HOME");
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    struct stat info {};
    // The account's folder may not exist on the machine running the test, so the expected value is
    // worked out from what stat finds.
    const bool exists = ::stat(user->pw_dir, &info) == 0 && S_ISDIR(info.st_mode);
    EXPECT_EQ(HomeFolder(), exists ? NormalFolderPath(user->pw_dir) : std::string("/"))
        << "without HOME, the user's entry in the password database";
}

}  // namespace
}  // namespace korvel
