#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::test {

// A fresh folder that holds entries of any byte name, made and removed through POSIX
// calls: QTemporaryDir removes by QString names and cannot reach names that are not
// valid UTF-8.
class ByteNameFolder {
public:
    ByteNameFolder() : m_path(QFile::encodeName(m_dir.path()).toStdString()) {}
    ~ByteNameFolder() { ::nftw(m_path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }
    ByteNameFolder(const ByteNameFolder&) = delete;
    ByteNameFolder& operator=(const ByteNameFolder&) = delete;

    bool IsValid() const { return m_dir.isValid(); }
    // Without a final "/".
    const std::string& Path() const { return m_path; }
    std::string PathOf(const std::string& name) const { return m_path + "/" + name; }

    // A file of the given size, last written at the given time.
    void MakeFile(const std::string& name, std::int64_t size = 0, std::int64_t seconds = 1700000000,
                  long nanoseconds = 0) const
    {
        const int fd = ::open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        const bool sized = ::ftruncate(fd, size) == 0;
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        const bool dated = ::futimens(fd, times) == 0;
        ::close(fd);
        ASSERT_TRUE(sized) << name;
        ASSERT_TRUE(dated) << name;
    }

    void MakeFolder(const std::string& name) const { ASSERT_EQ(::mkdir(PathOf(name).c_str(), 0755), 0) << name; }

    void MakeLink(const std::string& target, const std::string& name) const
    {
        ASSERT_EQ(::symlink(target.c_str(), PathOf(name).c_str()), 0) << name;
    }

private:
    static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
    {
        ::remove(path);
        return 0;
    }

    QTemporaryDir m_dir;
    std::string m_path;
};

}  // namespace korvel::test
