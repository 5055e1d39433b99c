#pragma once

// The floor of every listing with sizes and times: readdir and one fstatat per entry.
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace korvel::bench {

// The number of entries examined.
inline std::size_t ListWithStat(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        throw std::runtime_error("cannot list " + folder);
    const int fd = ::dirfd(dir);
    std::size_t entries = 0;
    std::int64_t total = 0;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, 0) == 0) {
            total += info.st_size;
            ++entries;
        }
    }
    ::closedir(dir);
    // The sizes are summed and looked at, so the compiler cannot drop the calls' results.
    if (total < 0)
        std::abort();
    return entries;
}

}  // namespace korvel::bench
