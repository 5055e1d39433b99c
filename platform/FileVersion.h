#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace korvel {

// One state of a file's content: a file replaced, rewritten or resized since has another.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileVersion&) const = default;
};

// The version of what path names now, following symbolic links; nothing when it is gone.
std::optional<FileVersion> FileVersionOf(const std::string& path);

}  // namespace korvel
