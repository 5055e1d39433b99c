#pragma once

// What the file-list benchmarks share: names, sizes and times as a working folder has
// them, a generated folder on disk, and a main that sets up Qt and the benchmark flags.

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvel::bench {

struct GeneratedEntry {
    std::string name;
    bool isFolder = false;
    std::int64_t size = 0;
    std::int64_t modificationTime = 0;
};

// A mix of extensions with one- and two-part suffixes, upper-case ones, names without
// an extension, umlauts, and one folder in a hundred.
inline GeneratedEntry MakeEntry(std::size_t index)
{
    static const char* const stems[] = {"IMG_20240305_", "Rechnung ", "Größenübersicht_", "notes-", "Backup_"};
    static const char* const extensions[] = {".jpg", ".JPG", ".pdf", ".txt", ".docx", ".tar.gz", ".mp3",
                                             "",     ".c",   ".png", ".odt", ".xlsx", ".md",     ".zip"};
    GeneratedEntry entry;
    entry.isFolder = index % 100 == 99;
    entry.name = stems[index % 5] + std::to_string(100000 + index * 7919 % 1000003);
    if (!entry.isFolder)
        entry.name += extensions[index % 14];
    entry.size = static_cast<std::int64_t>((index * 104729) % 50'000'000);
    entry.modificationTime = 1'709'644'029 - static_cast<std::int64_t>(index * 4093 % 90'000'000);
    return entry;
}

inline int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    ::remove(path);
    return 0;
}

// A folder of generated entries under a parent on disk (not tmpfs), removed with it.
class GeneratedFolders {
public:
    explicit GeneratedFolders(const std::string& parent)
    {
        std::string pattern = parent + "/korvel-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            m_root = pattern;
    }
    ~GeneratedFolders()
    {
        if (!m_root.empty())
            ::nftw(m_root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    GeneratedFolders(const GeneratedFolders&) = delete;
    GeneratedFolders& operator=(const GeneratedFolders&) = delete;

    bool ok() const { return !m_root.empty(); }
    // The folder the generated folders stand in, removed with them.
    const std::string& Root() const { return m_root; }

    // The folder with count entries, made on first use.
    std::string Folder(std::size_t count)
    {
        const std::string path = m_root + "/" + std::to_string(count);
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0)
            return path;
        ::mkdir(path.c_str(), 0755);
        const int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
        for (std::size_t i = 0; i < count; ++i)
            Create(dir, MakeEntry(i));
        ::close(dir);
        return path;
    }

private:
    static void Create(int dir, const GeneratedEntry& entry)
    {
        const timespec times[2] = {{entry.modificationTime, 0}, {entry.modificationTime, 0}};
        if (entry.isFolder) {
            ::mkdirat(dir, entry.name.c_str(), 0755);
            ::utimensat(dir, entry.name.c_str(), times, 0);
            return;
        }
        const int fd = ::openat(dir, entry.name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return;
        if (::ftruncate(fd, entry.size) != 0)
            std::perror("ftruncate");
        ::futimens(fd, times);
        ::close(fd);
    }

    std::string m_root;
};

// Takes "--bench_dir=PATH" out of the arguments; /var/tmp when it is not given.
inline std::string TakeBenchDir(int& argc, char** argv)
{
    std::string dir = "/var/tmp";
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--bench_dir=", 12) == 0)
            dir = argv[i] + 12;
        else
            argv[out++] = argv[i];
    }
    argc = out;
    return dir;
}

// Five repetitions with medians unless the command line asks otherwise.
inline std::vector<char*> WithDefaultRepetitions(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i)
        repetitionsGiven = repetitionsGiven || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!repetitionsGiven) {
        args.push_back(repetitions);
        args.push_back(aggregates);
    }
    args.push_back(nullptr);
    return args;
}

}  // namespace korvel::bench
