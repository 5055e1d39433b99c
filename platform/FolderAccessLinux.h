#pragma once

#include "engine/RenameBatch.h"

#include <memory>
#include <sys/stat.h>
#include <string>

namespace korvel {

// The folder of a rename batch, reached through one directory handle opened when the
// object is made, so every lookup and rename concerns the same folder even if its path
// changes meanwhile. Names are bytes and must not contain a slash.
class FolderAccessLinux : public FolderAccess {
public:
    // How a rename that never replaces is carried out. Automatic is the program's;
    // the others force the fallbacks that a file system without RENAME_NOREPLACE
    // (NFS, many FUSE mounts) or without hard links needs, so they can be tested on
    // any disk.
    enum class RenameMethod {
        Automatic,        // renameat2 with RENAME_NOREPLACE, the fallbacks where it is refused
        WithoutNoReplace, // a hard link and unlink for other entries, a placeholder folder for folders
        CheckThenRename,  // a no-such-entry test right before a plain renameat
    };

    explicit FolderAccessLinux(const std::string& folder, RenameMethod method = RenameMethod::Automatic);
    ~FolderAccessLinux() override;
    FolderAccessLinux(const FolderAccessLinux&) = delete;
    FolderAccessLinux& operator=(const FolderAccessLinux&) = delete;

    // 0, or the errno of opening the folder; every rename then fails with it.
    int OpenError() const { return m_openError; }

    // Any entry counts, a dangling symbolic link too (the link itself is looked at), and
    // "." and "..", which every folder holds.
    bool EntryExists(const std::string& name) override;

    // 0, or an errno value; EEXIST when the new name is taken by any entry.
    int RenameNoReplace(const std::string& from, const std::string& to) override;

    int IdentityOf(const std::string& name, FileIdentity& identity) override;

    // Where inode numbers last, one pass over the folder's entries (their inode numbers
    // and kinds as readdir gives them) in place of a lookup per name, once a few lookups
    // have shown that readdir and fstatat agree on this folder. Size and time are then
    // not filled in; only the comparison by appearance needs them, and it is made where
    // inode numbers do not last, with a lookup per name.
    std::vector<FileIdentity> IdentitiesOf(const std::vector<std::string>& names) override;

    FileIdentity Identity() override;

    // fsync on the folder; a folder that cannot be opened for reading (no read
    // permission) cannot be synced and counts as done.
    int Sync() override;

    // fpathconf(_PC_NAME_MAX) on the folder's handle, 255 where it is unknown.
    std::size_t NameMax() override;

    // False on FAT, exFAT and FUSE mounts, whose inode numbers may change under a file.
    bool InodesLast() override;

    // Only a name of a non-folder that has more than one link.
    int RemoveSecondLink(const std::string& name) override;

private:
    // fstatat of an entry without following a link; 0 or an errno value.
    int StatusOf(const std::string& name, struct stat& status) const;
    bool ReaddirAgrees(const std::vector<std::string>& names, const std::vector<FileIdentity>& identities);
    int RenameWithoutNoReplace(const std::string& from, const std::string& to);
    int RenameByLink(const std::string& from, const std::string& to);
    int RenameOntoPlaceholder(const std::string& from, const std::string& to);
    int CheckThenRename(const std::string& from, const std::string& to);

    int m_folder = -1;
    int m_openError = 0;
    RenameMethod m_method;
    std::size_t m_nameMax = 0;  // 0 until asked
};

// The folder of a journal left behind, for the recovery at start.
std::unique_ptr<FolderAccess> OpenFolderAccess(const std::string& folder);

// The identity of the entry at a path, following symbolic links; unknown when there is
// none. The window compares it with the identity of the folder its batch has open.
FileIdentity IdentityOfPath(const std::string& path);

}  // namespace korvel
