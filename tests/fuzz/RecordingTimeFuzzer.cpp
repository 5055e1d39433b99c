// libFuzzer entry: the recording-time reader over any bytes. Every input must come back
// with a valid date or none, without a crash, a hang or a memory error (built with
// AddressSanitizer, see CMakeLists.txt beside this file).

#include "filelist/media/RecordingTime.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

bool IsValid(const korvel::RecordedTime& time)
{
    if (time.clock == korvel::RecordedTime::Clock::Utc)
        return true;
    const std::tm& f = time.localFields;
    return f.tm_year + 1900 >= 1 && f.tm_year + 1900 <= 9999 && f.tm_mon >= 0 && f.tm_mon <= 11 && f.tm_mday >= 1 &&
           f.tm_mday <= 31 && f.tm_hour >= 0 && f.tm_hour <= 23 && f.tm_min >= 0 && f.tm_min <= 59 &&
           f.tm_sec >= 0 && f.tm_sec <= 59;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int fd = ::memfd_create("fuzzed", MFD_CLOEXEC);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    const std::optional<korvel::RecordedTime> time = korvel::ReadRecordedTimeOfFile(fd);
    if (time && !IsValid(*time))
        std::abort();
    return 0;
}
