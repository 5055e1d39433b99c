/*
 * Serves positioned reads of one file descriptor under a byte budget and a deadline fixed at
 * construction. ReadAt cuts a request to the file's size, then reads large ones directly and takes
 * small ones from a single block that FillBlock loads. Both ways end in ReadFromFile, which checks
 * the limits and counts the bytes. Failure is sticky: once m_failed is set, ReadAt returns -1
 * before touching the file or the block.
 */
#include "filelist/media/BoundedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace korvel {

BoundedFile::BoundedFile(int fd, std::int64_t size, const ReadLimits& limits)
    : m_fd(fd),
      m_size(std::max<std::int64_t>(size, 0)),
      m_maxBytes(limits.maxBytes),
      m_deadline(std::chrono::steady_clock::now() + limits.timeLimit)
{
}

bool BoundedFile::TimeIsUp()
{
    if (!m_failed && std::chrono::steady_clock::now() >= m_deadline)
        m_failed = true;
    return m_failed;
}

std::int64_t BoundedFile::ReadFromFile(std::int64_t offset, void* buffer, std::int64_t count)
{
    // The whole request is tested against the budget before anything is read, so m_bytesRead
    // cannot pass m_maxBytes.
    if (TimeIsUp() || m_bytesRead + count > m_maxBytes) {
        m_failed = true;
        return -1;
    }
    std::int64_t done = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (done < count) {
        const ssize_t got = ::pread(m_fd, out + done, static_cast<std::size_t>(count - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_failed = true;
            return -1;
        }
        // The file ended before the stated size; the short count is returned and is not a failure.
        if (got == 0)
            break;
        done += got;
    }
    m_bytesRead += done;
    return done;
}

bool BoundedFile::FillBlock(std::int64_t offset)
{
    // The whole block counts against the budget, so a 4-byte request may cost 16384 bytes.
    const std::int64_t wanted = std::min(BlockSize, m_size - offset);
    m_block.resize(static_cast<std::size_t>(wanted));
    const std::int64_t got = ReadFromFile(offset, m_block.data(), wanted);
    if (got < 0) {
        m_block.clear();
        return false;
    }
    m_block.resize(static_cast<std::size_t>(got));
    m_blockOffset = offset;
    return true;
}

std::int64_t BoundedFile::ReadAt(std::int64_t offset, void* buffer, std::int64_t count)
{
    if (m_failed || offset < 0 || count < 0)
        return -1;
    if (offset >= m_size || count == 0)
        return 0;
    count = std::min(count, m_size - offset);
    if (count >= BlockSize)
        return ReadFromFile(offset, buffer, count);

    const auto blockEnd = m_blockOffset + static_cast<std::int64_t>(m_block.size());
    const bool inBlock = offset >= m_blockOffset && offset + count <= blockEnd;
    // The new block starts at the requested offset, without alignment, so a small read straddling
    // the old block's end fits whole into the new one.
    if (!inBlock && !FillBlock(offset))
        return -1;
    const std::int64_t available = std::min(count, m_blockOffset + static_cast<std::int64_t>(m_block.size()) - offset);
    std::memcpy(buffer, m_block.data() + (offset - m_blockOffset), static_cast<std::size_t>(available));
    return available;
}

}  // namespace korvel
