/*
 * Fills a version from a single stat call; any failure of it, not only a missing file, gives
 * nothing.
 */
#include "platform/FileVersion.h"

#include <sys/stat.h>

namespace korvel {

std::optional<FileVersion> FileVersionOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileVersion{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

}  // namespace korvel
