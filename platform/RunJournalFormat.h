#pragma once

#include "engine/RunJournal.h"

#include <string>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvel {

// The journal of a run as bytes. Line-based text that a person can read, yet exact for
// names that hold any byte but '/' and NUL, newlines included: every name is written as
// its length in bytes, a colon and the bytes themselves.
//
//   KORVEL-JOURNAL 2
//   state running 000000000000                   (or: ended, undone; seconds since the epoch)
//   kind batch                                   (or: kind undo)
//   folder <device> <inode> <type> <size> <mtime-ns> <length>:<path>
//   files <count>
//   <device> <inode> <type> <size> <mtime-ns> <length>:<old> <length>:<temporary> <length>:<new>
//   ...                                          (one line per file)
//   crc32 <eight hex digits>
//
// The CRC-32 covers every byte before the line that holds it but the state line, so a
// journal cut short or damaged is recognised instead of being misread. The state line
// has one length whatever it says: when the run ends it is written over in place, a
// few bytes in the file's first block, however many files the record holds. Journals
// of the first version (without a state line, the CRC over every byte) are still read.
std::string EncodeRunJournal(const RunJournalView& journal);

// Where the state line lies in the file, and its bytes for a state.
inline constexpr std::size_t StateLineOffset = 17;
inline constexpr std::size_t StateLineEnd = StateLineOffset + 27;
std::string StateLine(RunState state, std::int64_t endedAt);

// What the first bytes of a journal tell without the rest: its state, kind, folder,
// number of files and its first file. Enough for a list of records; the checksum is
// checked only when the whole journal is read.
struct RunJournalHeader {
    RunKind kind = RunKind::Batch;
    RunState state = RunState::Running;
    std::int64_t endedAt = 0;
    std::string folderPath;
    FileIdentity folder;
    std::size_t files = 0;
    std::string firstOld;  // the first file's names; empty when there is none
    std::string firstNew;
    std::string error;  // empty when the header could be read
};

// `prefix` is the start of the file, or all of it; `complete` tells which.
RunJournalHeader DecodeRunJournalHeader(std::string_view prefix, bool complete);

struct DecodedRunJournal {
    RunJournal journal;
    std::string error;  // empty when the bytes are a whole, undamaged journal
};

DecodedRunJournal DecodeRunJournal(std::string_view bytes);

}  // namespace korvel
