#pragma once

#include "engine/RunJournal.h"

#include <string>
#include <string_view>

namespace korvel {

// The journal of a run as bytes. Line-based text that a person can read, yet exact for
// names that hold any byte but '/' and NUL, newlines included: every name is written as
// its length in bytes, a colon and the bytes themselves.
//
//   KORVEL-JOURNAL 1
//   kind batch                                   (or: kind undo)
//   folder <device> <inode> <type> <size> <mtime-ns> <length>:<path>
//   files <count>
//   <device> <inode> <type> <size> <mtime-ns> <length>:<old> <length>:<temporary> <length>:<new>
//   ...                                          (one line per file)
//   crc32 <eight hex digits>
//
// The CRC-32 covers every byte before the line that holds it, so a journal cut short or
// damaged is recognised instead of being misread.
std::string EncodeRunJournal(const RunJournalView& journal);

struct DecodedRunJournal {
    RunJournal journal;
    std::string error;  // empty when the bytes are a whole, undamaged journal
};

DecodedRunJournal DecodeRunJournal(std::string_view bytes);

}  // namespace korvel
