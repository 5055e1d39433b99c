#include "platform/FolderNameIndex.h"

#include "platform/CaseFolding.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

constexpr std::size_t GoOnCheckEntries = 1024;
// How many names are tried in another case before the folder counts as telling case.
constexpr std::size_t CaseProbes = 8;

bool IsDotOrDotDot(std::string_view name)
{
    return name == "." || name == "..";
}

// Every ASCII letter turned to the other case; empty when the name has none.
std::string OtherCase(std::string_view name)
{
    std::string other(name);
    bool changed = false;
    for (char& c : other) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else
            continue;
        changed = true;
    }
    return changed ? other : std::string();
}

}  // namespace

FolderNameIndex::FolderNameIndex(const std::string& folder, const std::function<bool()>& goOn)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const long limit = ::fpathconf(fd, _PC_NAME_MAX);
    m_nameMax = limit > 0 ? static_cast<std::size_t>(limit) : 255;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    NameList names;
    bool ended = false;
    for (std::size_t count = 0;; ++count) {
        if (goOn && count % GoOnCheckEntries == 0 && !goOn())
            break;
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            ended = errno == 0;
            break;
        }
        if (!IsDotOrDotDot(entry->d_name))
            names.Append(entry->d_name);
    }
    if (ended) {
        m_keys = std::move(names);
        TakeKeysIn();
        m_ignoresCase = FindsOtherCase(::dirfd(dir));
        if (m_ignoresCase) {
            NameList folded;
            for (std::size_t i = 0; i < m_keys.size(); ++i)
                folded.Append(FoldCaseFull(m_keys[i]));
            m_keys = std::move(folded);
            TakeKeysIn();
        }
        m_complete = true;
    }
    ::closedir(dir);
}

void FolderNameIndex::TakeKeysIn()
{
    m_rows = RowsByKey(m_keys.size());
    const auto keyOf = [this](std::size_t row) { return m_keys[row]; };
    for (std::size_t row = 0; row < m_keys.size(); ++row)
        m_rows.FindOrInsert(m_keys[row], row, keyOf);
}

// A name looked up with its letters in the other case finds the same entry only where
// the file system ignores case. Where both spellings are listed, each is an entry of its
// own, and the file system tells case.
bool FolderNameIndex::FindsOtherCase(int folder)
{
    std::size_t probes = 0;
    for (std::size_t i = 0; i < m_keys.size() && probes < CaseProbes; ++i) {
        const std::string name(m_keys[i]);
        const std::string other = OtherCase(name);
        if (other.empty())
            continue;
        if (EntryExists(other))
            return false;
        ++probes;
        struct stat original {};
        struct stat found {};
        if (::fstatat(folder, name.c_str(), &original, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // gone meanwhile
        if (::fstatat(folder, other.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        return found.st_dev == original.st_dev && found.st_ino == original.st_ino;
    }
    return false;
}

bool FolderNameIndex::EntryExists(const std::string& name)
{
    if (IsDotOrDotDot(name))
        return true;
    const auto keyOf = [this](std::size_t row) { return m_keys[row]; };
    if (m_ignoresCase)
        return m_rows.Find(FoldCaseFull(name), keyOf) != RowsByKey::None;
    return m_rows.Find(name, keyOf) != RowsByKey::None;
}

}  // namespace korvel
