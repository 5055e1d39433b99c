/*
 * Runs FolderAccessLinux, and the rename batch that works through it, against real folders on
 * disk. TestDir gives a test its own folder and reads the outcome back with plain POSIX calls, so
 * the class under test never vouches for itself. The parameterised fixtures repeat their tests for
 * three rename methods, and the expected results and error numbers do not depend on the method.
 * The batch tests follow a fixed order: Check yields a journal, CarryOutBatch works through it,
 * and UndoBatch takes the journal from the batch's result, not the one from the check.
 */
#include "platform/FolderAccessLinux.h"

#include "engine/RenameBatch.h"

#include "common/AsciiFolding.h"
#include "common/ByteNameFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {
namespace {

using Method = FolderAccessLinux::RenameMethod;
using test::FoldAscii;

// A fresh folder per test, handled with byte names through POSIX calls only.
class TestDir {
public:
    // The trailing slash lets PathOf simply append. An empty name then gives the folder itself,
    // which is what Names() opens by default.
    TestDir() : m_path(m_folder.Path() + "/") {}

    const std::string& Path() const { return m_path; }
    std::string PathOf(const std::string& name) const { return m_path + name; }

    // O_EXCL makes a name that is already taken, even by a dangling link, fail the test instead of
    // overwriting the entry. The ASSERT macros need a function returning void, and they leave only
    // this function: the calling test runs on after a failure.
    void WriteFile(const std::string& name, const std::string& content) const
    {
        const int fd = open(PathOf(name).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name << ": " << std::strerror(errno);
        ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        close(fd);
    }

    void MakeFolder(const std::string& name) const { m_folder.MakeFolder(name); }
    void MakeLink(const std::string& target, const std::string& name) const { m_folder.MakeLink(target, name); }

    // The content of a file, "<folder>", "-> target" for a link, "<none>" when missing.
    std::string Describe(const std::string& name) const
    {
        // lstat looks at the entry itself. With stat a dangling link would be reported as missing
        // and a link to a file as that file's content.
        struct stat status {};
        if (lstat(PathOf(name).c_str(), &status) != 0)
            return "<none>";
        if (S_ISLNK(status.st_mode)) {
            char target[4096];
            // readlink writes no terminating NUL, so the string is built from the returned length;
            // a failure, -1, is raised to 0 and gives an empty target.
            const ssize_t length = readlink(PathOf(name).c_str(), target, sizeof target);
            return "-> " + std::string(target, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
        }
        if (S_ISDIR(status.st_mode))
            return "<folder>";
        std::string content;
        const int fd = open(PathOf(name).c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[4096];
        for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
            content.append(buffer, static_cast<std::size_t>(got));
        close(fd);
        return content;
    }

    // Returns an empty list when the path is missing or is not a folder, so tests can ask for the
    // inside of any kind of entry. readdir promises no order; sorting makes two lists comparable
    // with ==.
    std::vector<std::string> Names(const std::string& folder = {}) const
    {
        std::vector<std::string> names;
        DIR* dir = opendir(PathOf(folder).c_str());
        if (!dir)
            return names;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    // Must stay declared before m_path: members are initialised in the order of declaration, and
    // the constructor builds m_path from this one.
    const test::ByteNameFolder m_folder;
    std::string m_path;
};

// Sets the immutable flag for as long as it lives, so that a rename of the entry fails
// even for root; not every file system or container allows the flag.
class Immutable {
public:
    // Failure is not reported here but through IsSet(), which is true only when the flags could be
    // read and then written. O_NONBLOCK keeps the open from waiting on an entry such as a FIFO.
    explicit Immutable(const std::string& path)
    {
        m_fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd >= 0 && ioctl(m_fd, FS_IOC_GETFLAGS, &m_flags) == 0) {
            int flags = m_flags | FS_IMMUTABLE_FL;
            m_set = ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    // Writes back the flags as they were read. This has to happen before the test folder is
    // deleted, because an immutable entry cannot be removed; an Immutable must therefore not
    // outlive the TestDir its entry lies in.
    ~Immutable()
    {
        if (m_set)
            ioctl(m_fd, FS_IOC_SETFLAGS, &m_flags);
        if (m_fd >= 0)
            close(m_fd);
    }
    bool IsSet() const { return m_set; }

private:
    int m_fd = -1;
    int m_flags = 0;
    bool m_set = false;
};

// GoogleTest appends this text to the test name, so it has to be unique for each value and made of
// letters and digits. The switch has no default, which lets the compiler warn when an enumerator
// is added without a name.
std::string MethodName(const testing::TestParamInfo<Method>& info)
{
    switch (info.param) {
    case Method::Automatic: return "Automatic";
    case Method::WithoutNoReplace: return "WithoutNoReplace";
    case Method::CheckThenRename: return "CheckThenRename";
    }
    return "Unknown";
}

class FolderAccessRename : public testing::TestWithParam<Method> {
protected:
    TestDir m_dir;

    // Each call opens the folder anew by its path. Returning the temporary directly constructs it
    // in the caller's variable, with no copy or move.
    FolderAccessLinux Access() const { return FolderAccessLinux(m_dir.Path(), GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(EveryMethod, FolderAccessRename,
                         testing::Values(Method::Automatic, Method::WithoutNoReplace, Method::CheckThenRename),
                         MethodName);

// Each kind of entry is made under the name "alt" by a maker.
struct EntryKind {
    const char* what;
    // A plain function pointer: the lambdas below convert to it because they capture nothing, so a
    // maker works from its two arguments alone.
    void (*make)(const TestDir&, const std::string& name);
};

const std::vector<EntryKind> EntryKinds = {
    {"file", [](const TestDir& d, const std::string& n) { d.WriteFile(n, "Inhalt " + n); }},
    {"empty file", [](const TestDir& d, const std::string& n) { d.WriteFile(n, ""); }},
    {"folder with content",
     [](const TestDir& d, const std::string& n) {
         d.MakeFolder(n);
         d.WriteFile(n + "/innen", "x");
     }},
    {"empty folder", [](const TestDir& d, const std::string& n) { d.MakeFolder(n); }},
    {"link to a file",
     [](const TestDir& d, const std::string& n) {
         // The target's name is derived from n, so two links in one folder do not collide: "alt"
         // points to "alt-ziel" and "neu" to "neu-ziel". One shared target name would fail on the
         // O_EXCL in WriteFile.
         d.WriteFile(n + "-ziel", "z");
         d.MakeLink(n + "-ziel", n);
     }},
    {"dangling link", [](const TestDir& d, const std::string& n) { d.MakeLink("nirgends", n); }},
};

TEST_P(FolderAccessRename, MovesEveryKindOfEntryAsItself)
{
    for (const EntryKind& kind : EntryKinds) {
        TestDir dir;
        kind.make(dir, "alt");
        // For a link this is its target text, for instance "-> alt-ziel". It has to be the same
        // after the move, which shows that the link was renamed and not the file it points to.
        const std::string before = dir.Describe("alt");
        // Describe says only "<folder>" for a folder, so what it holds is compared separately; for
        // the other kinds both lists are empty.
        const std::vector<std::string> inside = dir.Names("alt");
        FolderAccessLinux access(dir.Path(), GetParam());
        ASSERT_EQ(access.RenameNoReplace("alt", "neu"), 0) << kind.what;
        EXPECT_EQ(dir.Describe("alt"), "<none>") << kind.what;
        EXPECT_EQ(dir.Describe("neu"), before) << kind.what;
        EXPECT_EQ(dir.Names("neu"), inside) << kind.what;
    }
}

// Six kinds against six give 36 pairs for each method. A plain rename() would silently put a file
// in the place of another file or link, and a folder in the place of an empty folder; a check that
// follows links would take a dangling link for a free name.
TEST_P(FolderAccessRename, NeverReplacesATakenName)
{
    for (const EntryKind& source : EntryKinds) {
        for (const EntryKind& target : EntryKinds) {
            TestDir dir;
            source.make(dir, "alt");
            target.make(dir, "neu");
            const std::vector<std::string> names = dir.Names();
            const std::string sourceBefore = dir.Describe("alt");
            const std::string targetBefore = dir.Describe("neu");
            const std::vector<std::string> targetInside = dir.Names("neu");
            FolderAccessLinux access(dir.Path(), GetParam());
            const std::string what = std::string(source.what) + " onto " + target.what;
            // One error for all pairs. The system's own rename() answers differently by kind, for
            // example EISDIR for a file onto a folder and ENOTDIR for a folder onto a file.
            EXPECT_EQ(access.RenameNoReplace("alt", "neu"), EEXIST) << what;
            EXPECT_EQ(dir.Names(), names) << what;
            EXPECT_EQ(dir.Describe("alt"), sourceBefore) << what;
            EXPECT_EQ(dir.Describe("neu"), targetBefore) << what;
            EXPECT_EQ(dir.Names("neu"), targetInside) << what;
        }
    }
}

TEST_P(FolderAccessRename, NamesThatAreNotUtf8)
{
    // The bytes FF, FE and FD never occur in UTF-8, and C3 must be followed by a continuation
    // byte, which 28 is not. The blank after \xFE is needed: a hex escape takes every hex digit
    // that follows, so the "a" of "alt" would become part of it.
    const std::string odd = "\xFF\xFE alt.txt";
    const std::string other = "neu \xC3\x28.\xFD";
    m_dir.WriteFile(odd, "Inhalt");
    FolderAccessLinux access = Access();
    ASSERT_EQ(access.RenameNoReplace(odd, other), 0);
    EXPECT_EQ(m_dir.Names(), std::vector<std::string>{other});
    EXPECT_EQ(m_dir.Describe(other), "Inhalt");
    ASSERT_EQ(access.RenameNoReplace(other, odd), 0);
    EXPECT_EQ(m_dir.Names(), std::vector<std::string>{odd});
}

struct RefusalCase {
    const char* what;
    // std::string and not const char*, so that a name can carry a NUL byte. The case "neu\0x"
    // passes its length, 5; without it the name would end at "neu" and be a valid one.
    std::string from;
    std::string to;
    int error;
};

TEST_P(FolderAccessRename, RefusalsLeaveTheFolderAsItWas)
{
    m_dir.WriteFile("da", "Inhalt");
    // The folder has to exist for the slash case: the system would gladly move "da" to
    // "ordner/da", so EINVAL can only come from a check of the name before the rename.
    m_dir.MakeFolder("ordner");
    const std::vector<RefusalCase> cases = {
        {"missing source", "fehlt", "neu", ENOENT},
        {"file to a name of 256 bytes", "da", std::string(256, 'n'), ENAMETOOLONG},
        {"folder to a name of 256 bytes", "ordner", std::string(256, 'n'), ENAMETOOLONG},
        {"slash in the new name", "da", "ordner/da", EINVAL},
        {"slash in the old name", "ordner/x", "neu", EINVAL},
        {"NUL byte in the new name", "da", std::string("neu\0x", 5), EINVAL},
        {"dot dot", "..", "neu", EINVAL},
        {"empty new name", "da", "", EINVAL},
    };
    // Taken once for all cases, since none of them may change the folder. Comparing after every
    // case names the one that left something behind.
    const std::vector<std::string> names = m_dir.Names();
    FolderAccessLinux access = Access();
    for (const RefusalCase& c : cases) {
        EXPECT_EQ(access.RenameNoReplace(c.from, c.to), c.error) << c.what;
        EXPECT_EQ(m_dir.Names(), names) << c.what;
        EXPECT_EQ(m_dir.Describe("da"), "Inhalt") << c.what;
    }
}

// A folder or file that cannot be moved must not leave the placeholder folder or the
// extra hard link of the fallbacks behind.
TEST_P(FolderAccessRename, FailedMoveLeavesNothingBehind)
{
    m_dir.MakeFolder("ordner");
    m_dir.WriteFile("datei", "Inhalt");
    const std::vector<std::string> names = m_dir.Names();
    for (const std::string name : {"ordner", "datei"}) {
        // Lives for one pass of the loop, so the flag is off again before the next entry is tried
        // and before the fixture deletes its folder, also when the test is skipped.
        const Immutable pinned(m_dir.PathOf(name));
        if (!pinned.IsSet())
            GTEST_SKIP() << "the immutable flag cannot be set here";
        FolderAccessLinux access = Access();
        EXPECT_EQ(access.RenameNoReplace(name, "neu"), EPERM) << name;
        EXPECT_EQ(m_dir.Names(), names) << name;
    }
}

TEST(FolderAccessLinux, AnyEntryExists)
{
    TestDir dir;
    dir.WriteFile("datei", "");
    dir.MakeFolder("ordner");
    dir.MakeLink("datei", "link");
    dir.MakeLink("nirgends", "tot");
    dir.MakeLink("ordner", "ordnerlink");
    dir.WriteFile("\xFF", "");
    FolderAccessLinux access(dir.Path());
    // "." and ".." stand in every folder: the folder itself and the one above it.
    for (const std::string name : {"datei", "ordner", "link", "tot", "ordnerlink", "\xFF", ".", ".."})
        EXPECT_TRUE(access.EntryExists(name)) << name;
    // "DATEI" expects a temporary folder that tells case, and 300 bytes are more than a name may
    // have. "datei\0x" is passed with its length, 7: a lookup that stopped at the NUL would find
    // "datei" and wrongly say yes.
    for (const std::string& name : {std::string("fehlt"), std::string("DATEI"), std::string("ordner/x"),
                                    std::string(300, 'x'), std::string("datei\0x", 7), std::string()})
        EXPECT_FALSE(access.EntryExists(name)) << name;
}

TEST(FolderAccessLinux, FolderThatCannotBeOpened)
{
    TestDir dir;
    dir.WriteFile("datei", "");
    for (const std::string& folder : {dir.PathOf("fehlt"), dir.PathOf("datei")}) {
        // Construction does not fail visibly. The reason is kept in OpenError(), every rename then
        // returns that same error whatever the names, and lookups find nothing.
        FolderAccessLinux access(folder);
        const int expected = folder.ends_with("fehlt") ? ENOENT : ENOTDIR;
        EXPECT_EQ(access.OpenError(), expected) << folder;
        EXPECT_EQ(access.RenameNoReplace("a", "b"), expected) << folder;
        EXPECT_FALSE(access.EntryExists("datei")) << folder;
    }
}

// The handle, not the path, names the folder: when the folder is moved meanwhile the
// renames still happen inside it and nowhere else.
TEST(FolderAccessLinux, StaysWithTheFolderItOpened)
{
    TestDir dir;
    dir.MakeFolder("vorher");
    dir.WriteFile("vorher/alt", "Inhalt");
    FolderAccessLinux access(dir.PathOf("vorher"));
    ASSERT_EQ(rename(dir.PathOf("vorher").c_str(), dir.PathOf("nachher").c_str()), 0);
    // A second folder now stands at the old path. Access by path would look into this empty one,
    // find no "alt", and fail the checks below.
    dir.MakeFolder("vorher");
    EXPECT_TRUE(access.EntryExists("alt"));
    ASSERT_EQ(access.RenameNoReplace("alt", "neu"), 0);
    EXPECT_EQ(dir.Names("nachher"), std::vector<std::string>{"neu"});
    EXPECT_TRUE(dir.Names("vorher").empty());
}

// Identities name the entry itself, a link as a link; the folder's own identity is that
// of its handle and tells it from another folder put at its path.
TEST(FolderAccessLinux, IdentitiesOfEntriesAndOfTheFolder)
{
    TestDir dir;
    dir.MakeFolder("ordner");
    dir.WriteFile("ordner/datei", "12345");
    // The target is relative to the link's own folder, so the link does resolve. An identity taken
    // through the link would have the type and inode of "datei", which the checks below rule out.
    dir.MakeLink("datei", "ordner/verweis");
    FolderAccessLinux access(dir.PathOf("ordner"));
    FileIdentity file;
    FileIdentity link;
    ASSERT_EQ(access.IdentityOf("datei", file), 0);
    ASSERT_EQ(access.IdentityOf("verweis", link), 0);
    EXPECT_EQ(file.size, 5);
    EXPECT_EQ(file.type, static_cast<std::uint32_t>(S_IFREG));
    EXPECT_EQ(link.type, static_cast<std::uint32_t>(S_IFLNK));
    EXPECT_NE(file.inode, link.inode);
    FileIdentity none;
    EXPECT_EQ(access.IdentityOf("fehlt", none), ENOENT);
    EXPECT_FALSE(none.Known());

    const FileIdentity folder = access.Identity();
    EXPECT_EQ(folder, IdentityOfPath(dir.PathOf("ordner")));
    EXPECT_EQ(access.Sync(), 0);
    // This value belongs to the file system that holds the temporary folder, so the test expects
    // one with names of up to 255 bytes.
    EXPECT_EQ(access.NameMax(), 255u);
    EXPECT_TRUE(access.InodesLast());
    ASSERT_EQ(rename(dir.PathOf("ordner").c_str(), dir.PathOf("weg").c_str()), 0);
    dir.MakeFolder("ordner");
    EXPECT_EQ(access.Identity(), folder);
    // The first folder still exists as "weg" and holds on to its inode number, so the new folder
    // cannot have been given the same one.
    EXPECT_NE(IdentityOfPath(dir.PathOf("ordner")).inode, folder.inode);
    EXPECT_FALSE(IdentityOfPath(dir.PathOf("fehlt")).Known());
}

// The identities of a whole batch at once agree with the lookups name by name, for every
// kind of entry, and a name that is not there stays unknown.
TEST(FolderAccessLinux, IdentitiesOfManyNamesAgreeWithOneByOne)
{
    TestDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        // Every seventh name, from 0 to 35, gets a line break and a byte that is not UTF-8, so
        // results cannot be matched by splitting text at line ends.
        names.push_back("datei " + std::to_string(i) + (i % 7 == 0 ? "\n\xFF" : ""));
        dir.WriteFile(names.back(), "x");
    }
    dir.MakeFolder("ordner");
    dir.MakeLink("nirgends", "verweis");
    // The extra names go into the middle so that a result set down in the wrong place shows.
    // "ordner" takes index 3, then "fehlt" index 20; "verweis" is appended and shifts nothing,
    // which gives 43 names and keeps index 20 valid for the last check.
    names.insert(names.begin() + 3, "ordner");
    names.insert(names.begin() + 20, "fehlt");
    names.push_back("verweis");
    FolderAccessLinux access(dir.Path());
    const std::vector<FileIdentity> many = access.IdentitiesOf(names);
    ASSERT_EQ(many.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Made afresh for each name, so a failed lookup is compared by its default values and not
        // by those of the name before. Size is not among the compared fields.
        FileIdentity one;
        const bool there = access.IdentityOf(names[i], one) == 0;
        EXPECT_EQ(many[i].Known(), there) << names[i];
        EXPECT_EQ(many[i].device, one.device) << names[i];
        EXPECT_EQ(many[i].inode, one.inode) << names[i];
        EXPECT_EQ(many[i].type, one.type) << names[i];
    }
    EXPECT_FALSE(many[20].Known());
}

// Only a second name of a file goes: never its last, never a folder.
TEST(FolderAccessLinux, RemovesOnlyASecondLink)
{
    TestDir dir;
    dir.WriteFile("eins", "Inhalt");
    dir.MakeFolder("ordner");
    FolderAccessLinux access(dir.Path());
    EXPECT_EQ(access.RemoveSecondLink("eins"), EPERM);
    // The link count alone would not do here: on many file systems even an empty folder has a
    // count of 2, its name and its own ".".
    EXPECT_EQ(access.RemoveSecondLink("ordner"), EPERM);
    // Raises the link count of the file to 2, so "zwei" may go. Afterwards "eins" is the last name
    // again and still holds the content.
    ASSERT_EQ(link(dir.PathOf("eins").c_str(), dir.PathOf("zwei").c_str()), 0);
    EXPECT_EQ(access.RemoveSecondLink("zwei"), 0);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"eins", "ordner"}));
    EXPECT_EQ(dir.Describe("eins"), "Inhalt");
}

// ---- The rename batch and its undo on the real disk

class RenameBatchOnDisk : public FolderAccessRename {
protected:
    static constexpr std::string_view Date = "05.03.2024 07:08:09";

    // Clears the rows first, so a test can check again after changing the folder. The access
    // object ends with this call; tests carry the journal out through another one opened on the
    // same path. The clock always returns the same value, which keeps the outcome independent of
    // the time of the run.
    BatchCheck Check(const RenameSettings& settings, const std::vector<std::string>& names)
    {
        m_rows.clear();
        for (const std::string& name : names)
            m_rows.push_back({name, Date});
        FolderAccessLinux access = Access();
        return CheckBatch(settings, m_rows, access, FoldAscii, DayClock{[] { return 45356.2959375; }, ","});
    }

    // Every file of the folder with its content, to compare whole folders.
    std::vector<std::pair<std::string, std::string>> Contents() const
    {
        // Names() is sorted, so two of these lists compare with ==. A folder counts only as
        // "<folder>"; what lies inside it has to be checked separately.
        std::vector<std::pair<std::string, std::string>> contents;
        for (const std::string& name : m_dir.Names())
            contents.emplace_back(name, m_dir.Describe(name));
        return contents;
    }

    std::vector<NameAndDate> m_rows;
};

// GoogleTest instantiates by fixture class, so the instantiation for the base class does not cover
// this one. The base's own tests are not run again here.
INSTANTIATE_TEST_SUITE_P(EveryMethod, RenameBatchOnDisk,
                         testing::Values(Method::Automatic, Method::WithoutNoReplace, Method::CheckThenRename),
                         MethodName);

TEST_P(RenameBatchOnDisk, BatchAndUndoGiveEveryNameBack)
{
    const std::vector<std::string> names = {"Urlaub.JPG", "\xFF\xFE.bin", "Größe.txt", "Ordner.d"};
    for (const std::string& name : names) {
        if (name == "Ordner.d") {
            m_dir.MakeFolder(name);
            m_dir.WriteFile(name + "/innen", "i");
        } else {
            m_dir.WriteFile(name, "Inhalt von " + name);
        }
    }
    // Not handed to Check, so it has to keep its name through both the batch and the undo.
    m_dir.WriteFile("unbeteiligt", "u");
    const auto before = Contents();

    RenameSettings settings;
    // [#] becomes the row's number, counted from 1, and [$] the old name without its extension,
    // which is kept: row 2, "\xFF\xFE.bin", turns into "Neu 2 \xFF\xFE.bin".
    settings.mask = "Neu [#] [$]";
    const BatchCheck check = Check(settings, names);
    ASSERT_TRUE(check.Passed()) << check.message;
    FolderAccessLinux access = Access();
    const BatchResult result = CarryOutBatch(check.journal, access);
    EXPECT_TRUE(result.unmoved.empty());
    EXPECT_EQ(m_dir.Names(), (std::vector<std::string>{"Neu 1 Urlaub.JPG", "Neu 2 \xFF\xFE.bin",
                                                        "Neu 3 Größe.txt", "Neu 4 Ordner.d", "unbeteiligt"}));
    EXPECT_EQ(m_dir.Describe("Neu 2 \xFF\xFE.bin"), "Inhalt von \xFF\xFE.bin");
    EXPECT_EQ(m_dir.Names("Neu 4 Ordner.d"), std::vector<std::string>{"innen"});

    EXPECT_TRUE(UndoBatch(result.journal, access).unmoved.empty());
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(m_dir.Names("Ordner.d"), std::vector<std::string>{"innen"});
}

// The folder's own limit, 255 bytes on the test disk: a new name of 256 bytes is refused
// before anything moves; an old name whose "extension" is so long that the temporary
// name would pass the limit renames all the same, its temporary name cut short.
TEST_P(RenameBatchOnDisk, NamesAreMeasuredAgainstTheFolderLimit)
{
    // 4 + 228 = 232 bytes. The extension starts at the dot and takes 230 of them, leaving "Dr" as
    // the name proper.
    const std::string longExtension = "Dr. " + std::string(228, 'x');
    m_dir.WriteFile("kurz.txt", "k");
    m_dir.WriteFile(longExtension, "l");
    FolderAccessLinux access = Access();
    EXPECT_EQ(access.NameMax(), 255u);

    RenameSettings settings;
    // For the first row this makes 252 + 1 + 4 = 257 bytes with ".txt", over the limit of 255.
    settings.mask = std::string(252, 'n') + "[#]";
    const BatchCheck refused = Check(settings, {"kurz.txt", longExtension});
    EXPECT_EQ(refused.failedTest, NameTest::TooLong);
    EXPECT_EQ(refused.newName, std::string(252, 'n') + "1.txt");
    EXPECT_EQ(refused.message, NameTooLongMessage(refused.newName, 255));

    // Now the second row becomes "2" plus the 230 bytes of extension, 231 in all, so the new name
    // fits.
    settings.mask = "[#]";
    const BatchCheck check = Check(settings, {"kurz.txt", longExtension});
    ASSERT_TRUE(check.Passed()) << check.message;
    EXPECT_LE(check.journal.tempNames[1].size(), 255u);
    const BatchResult result = CarryOutBatch(check.journal, access);
    EXPECT_TRUE(result.unmoved.empty());
    EXPECT_EQ(m_dir.Names(), (std::vector<std::string>{"1.txt", "2. " + std::string(228, 'x')}));
    EXPECT_EQ(m_dir.Describe("2. " + std::string(228, 'x')), "l");
}

TEST_P(RenameBatchOnDisk, AnyEntryUnderTheNewNameIsAClash)
{
    m_dir.WriteFile("a.txt", "a");
    m_dir.WriteFile("b.txt", "b");
    m_dir.MakeFolder("neu2.txt");
    m_dir.MakeLink("nirgends", "neu1.txt");
    RenameSettings settings;
    settings.mask = "neu[#]";
    // Rows count from 0 but [#] from 1: row 0 wants "neu1.txt", where the dangling link stands.
    // Both rows clash and the first is reported; the folder at "neu2.txt" comes up only once the
    // link is gone.
    BatchCheck check = Check(settings, {"a.txt", "b.txt"});
    EXPECT_EQ(check.failedTest, NameTest::Clash);
    EXPECT_EQ(check.failedRow, 0u);
    EXPECT_EQ(check.message, NameTakenMessage("neu1.txt"));
    ASSERT_EQ(unlink(m_dir.PathOf("neu1.txt").c_str()), 0);
    check = Check(settings, {"a.txt", "b.txt"});
    EXPECT_EQ(check.failedTest, NameTest::Clash);
    EXPECT_EQ(check.failedRow, 1u);
    EXPECT_EQ(check.message, NameTakenMessage("neu2.txt"));
}

// A name ending in a dot has the extension "."; a mask can make "." or ".." of it, names
// that every folder holds. They are refused before any file is touched.
TEST_P(RenameBatchOnDisk, DotAndDotDotAreNamesTheFolderHolds)
{
    m_dir.WriteFile("a.", "a");
    const auto before = Contents();
    struct Case {
        const char* mask;
        const char* newExtension;
        const char* newName;
    };
    // The new name is the mask plus the extension. With the file's own extension, mask "." gives
    // ".."; the last two cases show that a newExtension of "." adds nothing, so the mask stands
    // alone.
    const Case cases[] = {{"", "", "."}, {".", "", ".."}, {".", ".", "."}, {"..", ".", ".."}};
    for (const Case& c : cases) {
        RenameSettings settings;
        settings.mask = c.mask;
        settings.newExtension = c.newExtension;
        const BatchCheck check = Check(settings, {"a."});
        EXPECT_EQ(check.failedTest, NameTest::Clash) << c.newName;
        EXPECT_EQ(check.message, NameTakenMessage(c.newName)) << c.newName;
        EXPECT_EQ(Contents(), before) << c.newName;
    }
}

TEST_P(RenameBatchOnDisk, TargetMadeBetweenTestAndRenameIsNotReplaced)
{
    m_dir.WriteFile("a.txt", "a");
    m_dir.WriteFile("b.txt", "b");
    RenameSettings settings;
    settings.mask = "neu[#]";
    const BatchCheck check = Check(settings, {"a.txt", "b.txt"});
    ASSERT_TRUE(check.Passed());
    // Made after the check has passed, so only the rename itself can notice it.
    m_dir.WriteFile("neu2.txt", "fremd");
    FolderAccessLinux access = Access();
    const BatchResult result = CarryOutBatch(check.journal, access);
    ASSERT_EQ(result.unmoved.size(), 1u);
    EXPECT_EQ(result.unmoved[0].error, EEXIST);
    EXPECT_EQ(m_dir.Describe("neu2.txt"), "fremd");
    // The blocked file is back under its old name, while "a.txt" keeps its new one: one failure
    // does not roll back the rest. The list of names below also shows that no temporary name
    // remains.
    EXPECT_EQ(m_dir.Describe("b.txt"), "b");
    EXPECT_EQ(m_dir.Describe("neu1.txt"), "a");
    EXPECT_EQ(m_dir.Names(), (std::vector<std::string>{"b.txt", "neu1.txt", "neu2.txt"}));
}

TEST_P(RenameBatchOnDisk, UndoWhenTheOldNameWasTakenKeepsTheNewName)
{
    m_dir.WriteFile("a.txt", "a");
    m_dir.WriteFile("b.txt", "b");
    RenameSettings settings;
    settings.mask = "neu[#]";
    const BatchCheck check = Check(settings, {"a.txt", "b.txt"});
    ASSERT_TRUE(check.Passed());
    FolderAccessLinux access = Access();
    const BatchResult result = CarryOutBatch(check.journal, access);
    ASSERT_TRUE(result.unmoved.empty());
    // Takes the old name between batch and undo. The undo still gives "b.txt" back and reports the
    // other file with the name it now has on disk, "neu1.txt".
    m_dir.WriteFile("a.txt", "neue Datei");
    const std::vector<UnmovedFile> unmoved = UndoBatch(result.journal, access).unmoved;
    ASSERT_EQ(unmoved.size(), 1u);
    EXPECT_EQ(unmoved[0].nameNow, "neu1.txt");
    EXPECT_EQ(unmoved[0].error, EEXIST);
    EXPECT_EQ(m_dir.Describe("a.txt"), "neue Datei");
    EXPECT_EQ(m_dir.Describe("neu1.txt"), "a");
    EXPECT_EQ(m_dir.Describe("b.txt"), "b");
    EXPECT_EQ(m_dir.Names(), (std::vector<std::string>{"a.txt", "b.txt", "neu1.txt"}));
}

}  // namespace
}  // namespace korvel
