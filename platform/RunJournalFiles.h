#pragma once

#include "engine/RunJournal.h"

#include <map>
#include <string>
#include <vector>

namespace korvel {

// $XDG_STATE_HOME/Tindel/Korvel, or ~/.local/state/Tindel/Korvel when the variable is
// unset or not an absolute path; empty when there is no home folder either.
std::string RunJournalFolder();

// The journal of the run under way: <folder>/run-<pid>-<time>-<n>.journal. It is
// written to a temporary file of its own, locked (flock) before the first byte,
// synced, renamed into place without replacing anything and its folder synced, so
// that after a crash it is either complete or not there; the lock lasts until Remove
// or the end of the object, and a second instance of the program leaves a locked
// journal alone.
class JournalFileLinux : public JournalFile {
public:
    explicit JournalFileLinux(std::string folder = RunJournalFolder());
    ~JournalFileLinux() override;
    JournalFileLinux(const JournalFileLinux&) = delete;
    JournalFileLinux& operator=(const JournalFileLinux&) = delete;

    int Write(const RunJournalView& journal) override;
    int Remove() override;
    int Reduce(const RunJournalView& remaining) override;
    int End(std::int64_t endedAt) override;
    int WriteRecord(const RunJournalView& record) override;
    std::string RecordLocation() const override { return m_record; }
    std::string Location() const override;

private:
    void Release();

    std::string m_folder;
    std::string m_name;    // empty until written
    int m_file = -1;       // holds the lock
    std::string m_record;  // the history record, once the run has ended
};

// Writes the state line of the journal or record open in `file` in place, and syncs
// it unless told not to. 0 or an errno value.
int WriteRunState(int file, RunState state, std::int64_t endedAt, bool sync = true);

// The first bytes of the journal or record open in `file`. The default is enough for
// its header and first file, the folder's path (at most 4096 bytes) and three names of
// at most 255 bytes included; StateLineEnd for its state alone.
inline constexpr std::size_t WholeHeadSize = 16384;
std::string ReadHead(int file, std::size_t size = WholeHeadSize);

// The journals in the folder that no running instance holds. Claim locks each one it
// returns until Remove, SetAside or the end of the object. Unfinished temporary files
// of journals (their run never began renaming) are removed on the way. An entry named
// like a journal that cannot be opened, or that is not a regular file, is returned
// with the reason and never followed, locked or removed.
class LeftoverJournalsLinux : public LeftoverJournals {
public:
    explicit LeftoverJournalsLinux(std::string folder = RunJournalFolder());
    ~LeftoverJournalsLinux() override;
    LeftoverJournalsLinux(const LeftoverJournalsLinux&) = delete;
    LeftoverJournalsLinux& operator=(const LeftoverJournalsLinux&) = delete;

    std::vector<LeftoverJournal> Claim() override;
    int Remove(const LeftoverJournal& journal) override;
    std::string SetAside(const LeftoverJournal& journal) override;
    int Reduce(LeftoverJournal& journal, const RunJournalView& remaining) override;

private:
    bool Open(const std::string& path, LeftoverJournal& leftover, int& file);

    std::string m_folder;
    std::map<std::string, int> m_locked;  // location -> open, locked handle
};

}  // namespace korvel
