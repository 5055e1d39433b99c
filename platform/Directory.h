#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// One entry of a folder as the enumeration reports it. A symbolic link is reported as
// what it points to; a link that points nowhere as a file with the link's own data.
struct DirectoryEntry {
    std::string_view name;                  // the bytes readdir gave; valid during the call only
    bool isFolder = false;
    std::int64_t size = 0;                  // bytes
    std::int64_t modificationTime = 0;      // seconds since the epoch
};

struct DirectoryOptions {
    bool withHidden = false;   // names that begin with "." (never "." and "..")
    bool withFolders = true;
};

// The outcome of an enumeration: errorCode 0, or the errno of the step named.
struct DirectoryResult {
    int errorCode = 0;
    const char* operation = "";
    bool ok() const { return errorCode == 0; }
};

// Whether an entry of this name is wanted at all; asked before the entry is examined,
// so unwanted names cost no system call.
using DirectoryNameFilter = std::function<bool(std::string_view name)>;
using DirectoryEntrySink = std::function<void(const DirectoryEntry& entry)>;

// Reports every entry of folder (with or without its final "/") that the options and
// the filter let through, in the order the file system gives them. Stops at the first
// error of the enumeration itself; an entry that vanishes before it is examined is left
// out. An empty filter lets every name through.
DirectoryResult ListDirectory(const std::string& folder, const DirectoryOptions& options,
                              const DirectoryNameFilter& nameFilter,
                              const DirectoryEntrySink& sink);

// Whether to go on reading; asked now and then, so a long read can be given up.
using DirectoryGoOn = std::function<bool()>;

// The names of folder's sub-folders (hidden ones too, never "." and ".."), in the order
// the file system gives them. Only the folders are looked at: the type that readdir
// reports decides, and an entry is examined (fstatat) only where that type is a link or
// unknown; a link to a folder counts as a folder. Stops at the first error of the
// enumeration, or when goOn says so (then operation is "cancelled").
DirectoryResult ListSubFolders(const std::string& folder, std::vector<std::string>& names,
                               const DirectoryGoOn& goOn = {});

}  // namespace korvel
