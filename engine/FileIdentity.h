#pragma once

#include <cstdint>

namespace korvel {

// What tells one entry of a folder from another, whatever its name: the device and
// inode numbers, and, for file systems whose inode numbers do not last (FAT, many FUSE
// mounts) or after the folder's file system was mounted anew, its kind, size and
// modification time.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t type = 0;        // the S_IFMT bits of the mode; 0 when no entry was found
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;   // nanoseconds since the epoch

    bool Known() const { return type != 0; }
    bool operator==(const FileIdentity&) const = default;
};

// How strictly a recorded identity is compared with what a name holds now.
enum class IdentityRule {
    Exact,       // same device and inode: the rule wherever inode numbers last
    SameInode,   // same inode and kind on a device whose number changed (mounted anew)
    Appearance,  // same kind, size and modification time, where inode numbers do not last
};

inline bool SameFile(const FileIdentity& recorded, const FileIdentity& now, IdentityRule rule)
{
    if (!recorded.Known() || !now.Known() || recorded.type != now.type)
        return false;
    switch (rule) {
    case IdentityRule::Exact:
        return recorded.device == now.device && recorded.inode == now.inode;
    case IdentityRule::SameInode:
        return recorded.inode == now.inode;
    case IdentityRule::Appearance:
        return (recorded.device == now.device && recorded.inode == now.inode) ||
               (recorded.size == now.size && recorded.modifiedNs == now.modifiedNs);
    }
    return false;
}

}  // namespace korvel
