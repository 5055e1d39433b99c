#pragma once

#include "engine/FileIdentity.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// What the tests of new names need of a folder: which names it holds and how long a name
// may be. The batch asks the folder itself; the preview asks an index of its names.
class EntryLookup {
public:
    virtual ~EntryLookup() = default;

    // Any entry: file, folder, link, a dangling link too, found as the folder's own lookup
    // finds it (a folder that ignores letter case finds a name in any case).
    virtual bool EntryExists(const std::string& name) = 0;

    // The longest name the folder takes, in bytes.
    virtual std::size_t NameMax() { return 255; }

    // The name will be asked for soon; a lookup in memory starts to fetch its place.
    virtual void Anticipate(std::string_view /*name*/) {}
};

// What the engine needs of the folder of a batch; the real one lives in platform/,
// tests pass fakes. Every call concerns the same folder, whatever happens to its path.
class FolderAccess : public EntryLookup {
public:
    // 0 or an errno value; EEXIST when the new name is taken. Never replaces an entry.
    virtual int RenameNoReplace(const std::string& from, const std::string& to) = 0;

    // The identity of the entry of that name (a symbolic link's own, not its target's);
    // 0 or an errno value.
    virtual int IdentityOf(const std::string& name, FileIdentity& identity) = 0;

    // The identities of many entries at once, in the order of the names; an entry that is
    // not there keeps an unknown identity. A folder may answer this faster than name by
    // name.
    virtual std::vector<FileIdentity> IdentitiesOf(const std::vector<std::string>& names)
    {
        std::vector<FileIdentity> identities(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            IdentityOf(names[i], identities[i]);
        return identities;
    }

    // The folder's own identity; unknown when the folder could not be reached.
    virtual FileIdentity Identity() = 0;

    // Makes the renames so far durable; 0 or an errno value.
    virtual int Sync() { return 0; }

    // False where inode numbers may change while a file keeps its place (FAT, exFAT,
    // many FUSE mounts); identities are then compared by kind, size and time.
    virtual bool InodesLast() { return true; }

    // Removes one name of a file that has another one: the second hard link that a
    // rename by link and unlink leaves when it is cut short. 0 or an errno value.
    virtual int RemoveSecondLink(const std::string& name) = 0;
};

// The reason of an UnmovedFile whose name holds another file than the one recorded: no
// errno value, since the name is there and could be renamed.
inline constexpr int OtherFileThere = -2;

// A file that did not get the name it was meant to get.
struct UnmovedFile {
    std::size_t entry = 0;   // its index in the journal
    std::string nameBefore;  // the name it bore before: the old name (batch) or the new name (undo)
    std::string wantedName;  // the name it was meant to get
    std::string nameNow;     // where the file was left: nameBefore, or its temporary name when
                             // even the way back failed (a file gone before its first
                             // step is wherever someone else put it)
    int error = 0;           // errno of the rename that failed
    int returnError = 0;     // errno of the failed way back to nameBefore; 0 when it is back there
};

}  // namespace korvel
