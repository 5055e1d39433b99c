#include "platform/Directory.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

class DirectoryHandle {
public:
    explicit DirectoryHandle(const std::string& folder)
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        m_dir = ::fdopendir(fd);
        if (m_dir == nullptr)
            ::close(fd);
    }
    ~DirectoryHandle()
    {
        if (m_dir != nullptr)
            ::closedir(m_dir);
    }
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;

    DIR* get() const { return m_dir; }

private:
    DIR* m_dir = nullptr;
};

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Follows a symbolic link; a link whose target is missing or unreachable falls back to
// the link itself, so it still lists (as a file).
bool StatEntry(int dirFd, const char* name, struct stat& info)
{
    if (::fstatat(dirFd, name, &info, 0) == 0)
        return true;
    return ::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// What readdir already tells spares the stat of an entry that is left out anyway: a
// real folder when folders are not wanted.
bool SkippedByType(const dirent& entry, const DirectoryOptions& options)
{
    return !options.withFolders && entry.d_type == DT_DIR;
}

}  // namespace

DirectoryResult ListDirectory(const std::string& folder, const DirectoryOptions& options,
                              const DirectoryNameFilter& nameFilter,
                              const DirectoryEntrySink& sink)
{
    DirectoryHandle handle(folder);
    if (handle.get() == nullptr)
        return {errno, "open"};
    const int dirFd = ::dirfd(handle.get());

    struct stat info {};
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(handle.get());
        if (entry == nullptr)
            return {errno, errno == 0 ? "" : "readdir"};
        const char* name = entry->d_name;
        if (IsDotOrDotDot(name) || (name[0] == '.' && !options.withHidden))
            continue;
        if (SkippedByType(*entry, options))
            continue;
        const std::string_view nameView(name);
        if (nameFilter && !nameFilter(nameView))
            continue;
        if (!StatEntry(dirFd, name, info))
            continue;
        const bool isFolder = S_ISDIR(info.st_mode);
        if (isFolder && !options.withFolders)
            continue;
        sink(DirectoryEntry{nameView, isFolder, static_cast<std::int64_t>(info.st_size),
                            static_cast<std::int64_t>(info.st_mtim.tv_sec)});
    }
}

DirectoryResult ListSubFolders(const std::string& folder, std::vector<std::string>& names,
                               const DirectoryGoOn& goOn)
{
    DirectoryHandle handle(folder);
    if (handle.get() == nullptr)
        return {errno, "open"};
    const int dirFd = ::dirfd(handle.get());

    // Asked once per this many entries: a folder of a million files is read in about a
    // second, and the question should not cost more than the entries.
    constexpr unsigned AskEvery = 4096;
    struct stat info {};
    for (unsigned count = 1;; ++count) {
        if (goOn && count % AskEvery == 0 && !goOn())
            return {ECANCELED, "cancelled"};
        errno = 0;
        const dirent* entry = ::readdir(handle.get());
        if (entry == nullptr)
            return {errno, errno == 0 ? "" : "readdir"};
        if (IsDotOrDotDot(entry->d_name))
            continue;
        const unsigned char type = entry->d_type;
        if (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
            continue;
        if (type != DT_DIR && (::fstatat(dirFd, entry->d_name, &info, 0) != 0 || !S_ISDIR(info.st_mode)))
            continue;
        names.emplace_back(entry->d_name);
    }
}

}  // namespace korvel
