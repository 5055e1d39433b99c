#include "platform/FolderAccessLinux.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <unordered_map>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace korvel {

namespace {

// Internal answer of a fallback that the file system does not support; never returned.
constexpr int Unsupported = -1;

// A name of an entry of the folder: a slash would reach into another folder, and a NUL
// byte would cut the name short at the system call.
bool IsEntryName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// renameat2 answers these where the file system or kernel lacks RENAME_NOREPLACE
// (NFS, many FUSE mounts, kernels before 3.15).
bool NoReplaceRefused(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// linkat answers these on file systems without hard links (FAT, some FUSE mounts),
// and EPERM also where protected_hardlinks forbids linking another user's file;
// EMLINK when the file has as many links as it may. A rename can still work then.
bool LinkRefused(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

bool PlaceholderRefused(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// Some FUSE file systems (FAT among them) make the placeholder folder but refuse to
// rename a folder onto it; the last resort may still work there.
bool RenameOntoPlaceholderRefused(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EEXIST || error == ENOTEMPTY;
}

FileIdentity IdentityFrom(const struct stat& status)
{
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
    identity.type = static_cast<std::uint32_t>(status.st_mode & S_IFMT);
    identity.size = static_cast<std::int64_t>(status.st_size);
    identity.modifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    return identity;
}

// fsync answers these where a folder cannot be synced at all.
bool SyncUnsupported(int error)
{
    return error == EINVAL || error == EROFS || error == ENOTSUP;
}

// File systems that make up inode numbers when a file is read into memory, so that a
// file may come back with another one.
constexpr long MsdosMagic = 0x4d44;
constexpr long ExfatMagic = 0x2011BAB0;
constexpr long FuseMagic = 0x65735546;

}  // namespace

FolderAccessLinux::FolderAccessLinux(const std::string& folder, RenameMethod method) : m_method(method)
{
    // O_PATH needs no read permission on the folder, only the search permission that
    // the *at calls need anyway.
    m_folder = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        m_openError = errno;
}

FolderAccessLinux::~FolderAccessLinux()
{
    if (m_folder >= 0)
        close(m_folder);
}

bool FolderAccessLinux::EntryExists(const std::string& name)
{
    // Every folder holds these two, the folder itself and the one above it; a file can
    // never be given either name.
    if (name == "." || name == "..")
        return true;
    if (m_folder < 0 || !IsEntryName(name))
        return false;
    struct stat status {};
    // Any answer but success means no entry can be in the way: a name that is too long
    // or unreadable is refused by the rename itself, which never replaces.
    return fstatat(m_folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

int FolderAccessLinux::RenameNoReplace(const std::string& from, const std::string& to)
{
    if (m_folder < 0)
        return m_openError;
    if (!IsEntryName(from) || !IsEntryName(to))
        return EINVAL;
    switch (m_method) {
    case RenameMethod::CheckThenRename:
        return CheckThenRename(from, to);
    case RenameMethod::WithoutNoReplace:
        return RenameWithoutNoReplace(from, to);
    case RenameMethod::Automatic:
        break;
    }
    if (renameat2(m_folder, from.c_str(), m_folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    return NoReplaceRefused(error) ? RenameWithoutNoReplace(from, to) : error;
}

int FolderAccessLinux::RenameWithoutNoReplace(const std::string& from, const std::string& to)
{
    struct stat status {};
    if (fstatat(m_folder, from.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    const int result = S_ISDIR(status.st_mode) ? RenameOntoPlaceholder(from, to) : RenameByLink(from, to);
    return result == Unsupported ? CheckThenRename(from, to) : result;
}

// The link fails atomically when the new name is taken; a symbolic link is linked as
// itself, not followed.
int FolderAccessLinux::RenameByLink(const std::string& from, const std::string& to)
{
    if (linkat(m_folder, from.c_str(), m_folder, to.c_str(), 0) != 0) {
        const int error = errno;
        return LinkRefused(error) ? Unsupported : error;
    }
    if (unlinkat(m_folder, from.c_str(), 0) != 0) {
        const int error = errno;
        unlinkat(m_folder, to.c_str(), 0);  // the entry keeps its old name alone
        return error;
    }
    return 0;
}

// Folders cannot be hard-linked. Claiming the new name with an empty folder of our own
// makes a taken name fail atomically; a folder may then be renamed onto that empty
// placeholder, which rename allows and which replaces nothing of anyone else's.
int FolderAccessLinux::RenameOntoPlaceholder(const std::string& from, const std::string& to)
{
    if (mkdirat(m_folder, to.c_str(), 0700) != 0) {
        const int error = errno;
        return PlaceholderRefused(error) ? Unsupported : error;
    }
    if (renameat(m_folder, from.c_str(), m_folder, to.c_str()) != 0) {
        const int error = errno;
        unlinkat(m_folder, to.c_str(), AT_REMOVEDIR);  // fails harmlessly if someone filled it
        return RenameOntoPlaceholderRefused(error) ? Unsupported : error;
    }
    return 0;
}

// The last resort leaves a short window in which an entry made by someone else under
// the new name would be replaced; it is used only where nothing atomic works.
int FolderAccessLinux::CheckThenRename(const std::string& from, const std::string& to)
{
    struct stat status {};
    if (fstatat(m_folder, to.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    if (renameat(m_folder, from.c_str(), m_folder, to.c_str()) != 0)
        return errno;
    return 0;
}

int FolderAccessLinux::StatusOf(const std::string& name, struct stat& status) const
{
    if (m_folder < 0)
        return m_openError;
    if (!IsEntryName(name))
        return EINVAL;
    return fstatat(m_folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int FolderAccessLinux::IdentityOf(const std::string& name, FileIdentity& identity)
{
    struct stat status {};
    const int error = StatusOf(name, status);
    if (error == 0)
        identity = IdentityFrom(status);
    return error;
}

std::vector<FileIdentity> FolderAccessLinux::IdentitiesOf(const std::vector<std::string>& names)
{
    const FileIdentity folder = Identity();
    const int readable = InodesLast() && folder.Known() && !names.empty()
                             ? openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : -1;
    DIR* dir = readable >= 0 ? fdopendir(readable) : nullptr;
    if (dir == nullptr) {
        if (readable >= 0)
            close(readable);
        return FolderAccess::IdentitiesOf(names);
    }
    std::unordered_map<std::string_view, std::size_t> wanted;
    wanted.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        wanted.emplace(names[i], i);
    std::vector<FileIdentity> identities(names.size());
    bool typesKnown = true;
    while (const dirent* entry = readdir(dir)) {
        const auto found = wanted.find(entry->d_name);
        if (found == wanted.end())
            continue;
        typesKnown = typesKnown && entry->d_type != DT_UNKNOWN;
        FileIdentity& identity = identities[found->second];
        identity.device = folder.device;
        identity.inode = static_cast<std::uint64_t>(entry->d_ino);
        identity.type = static_cast<std::uint32_t>(DTTOIF(entry->d_type));
    }
    closedir(dir);
    if (!typesKnown || !ReaddirAgrees(names, identities))
        return FolderAccess::IdentitiesOf(names);
    return identities;
}

// Overlay and union mounts may give readdir other inode numbers than fstatat; a few
// names spread over the batch are looked up to make sure this folder is not such a one.
bool FolderAccessLinux::ReaddirAgrees(const std::vector<std::string>& names,
                                      const std::vector<FileIdentity>& identities)
{
    constexpr std::size_t Samples = 5;
    for (std::size_t k = 0; k < Samples; ++k) {
        const std::size_t i = (names.size() - 1) * k / (Samples - 1);
        FileIdentity looked;
        const bool there = IdentityOf(names[i], looked) == 0;
        if (there != identities[i].Known() ||
            (there && (looked.inode != identities[i].inode || looked.type != identities[i].type ||
                       looked.device != identities[i].device)))
            return false;
    }
    return true;
}

FileIdentity FolderAccessLinux::Identity()
{
    struct stat status {};
    if (m_folder < 0 || fstat(m_folder, &status) != 0)
        return {};
    return IdentityFrom(status);
}

int FolderAccessLinux::Sync()
{
    if (m_folder < 0)
        return m_openError;
    // The handle is O_PATH, which fsync does not take; the folder itself is opened again
    // through it, so the same folder is synced whatever its path is now.
    const int readable = openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0)
        return 0;
    const int result = fsync(readable) == 0 || SyncUnsupported(errno) ? 0 : errno;
    close(readable);
    return result;
}

std::size_t FolderAccessLinux::NameMax()
{
    if (m_nameMax == 0) {
        const long limit = m_folder >= 0 ? fpathconf(m_folder, _PC_NAME_MAX) : -1;
        m_nameMax = limit > 0 ? static_cast<std::size_t>(limit) : 255;
    }
    return m_nameMax;
}

bool FolderAccessLinux::InodesLast()
{
    struct statfs info {};
    if (m_folder < 0 || fstatfs(m_folder, &info) != 0)
        return true;
    const long type = static_cast<long>(info.f_type);
    return type != MsdosMagic && type != ExfatMagic && type != FuseMagic;
}

int FolderAccessLinux::RemoveSecondLink(const std::string& name)
{
    struct stat status {};
    if (const int error = StatusOf(name, status); error != 0)
        return error;
    if (S_ISDIR(status.st_mode) || status.st_nlink < 2)
        return EPERM;
    return unlinkat(m_folder, name.c_str(), 0) == 0 ? 0 : errno;
}

std::unique_ptr<FolderAccess> OpenFolderAccess(const std::string& folder)
{
    return std::make_unique<FolderAccessLinux>(folder);
}

FileIdentity IdentityOfPath(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return {};
    return IdentityFrom(status);
}

}  // namespace korvel
