#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace korvel {

// How much reading the metadata of one file may cost before it counts as unreadable.
struct ReadLimits {
    std::int64_t maxBytes = 64 * 1024 * 1024;  // bytes read from the file in all
    std::chrono::milliseconds timeLimit{3000};  // from the first read on
};

// Random-access reads of one open file that stop for good, as a read error, once the
// bytes read pass the limit or the time is up. A metadata parser reading a damaged or
// hostile file through it can ask for any offset and length; what it gets is bounded.
// Small reads are served from one block read ahead, since parsers walk headers a few
// bytes at a time.
class BoundedFile {
public:
    // Reads fd (not taken over) of size bytes under limits; the clock starts now.
    BoundedFile(int fd, std::int64_t size, const ReadLimits& limits);

    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    // Up to count bytes at offset into buffer: the count read, 0 at or past the end,
    // -1 once a limit is reached or the file cannot be read (and from then on).
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t count);

    std::int64_t Size() const { return m_size; }
    std::int64_t MaxBytes() const { return m_maxBytes; }
    bool Failed() const { return m_failed; }
    // True, and failed from then on, once the time is up; for parsers that poll.
    bool TimeIsUp();

private:
    static constexpr std::int64_t BlockSize = 16 * 1024;

    std::int64_t ReadFromFile(std::int64_t offset, void* buffer, std::int64_t count);
    bool FillBlock(std::int64_t offset);

    int m_fd;
    std::int64_t m_size;
    std::int64_t m_maxBytes;
    std::chrono::steady_clock::time_point m_deadline;
    std::int64_t m_bytesRead = 0;
    bool m_failed = false;
    std::vector<unsigned char> m_block;
    std::int64_t m_blockOffset = 0;
};

}  // namespace korvel
