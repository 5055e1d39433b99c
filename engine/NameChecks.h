#pragma once

// The tests a new name must pass before a batch touches any file, shared by Umbenennen,
// which stops at the first name that fails one, and the preview, which marks every name
// that would fail. Both go the same way:
//
//   1. BatchNames gives the new name of every selected row, in list order with the batch
//      numbering. It is the one place where rules that concern the batch as a whole, over
//      all its names, change them before any name is tested.
//   2. A NameChecker tests the names row by row in list order, each in this order:
//        a. empty, or holding one of \ / : * ? " < > |        (Empty, Characters)
//        b. longer than the folder takes, in bytes             (TooLong)
//        c. equal to the name of an earlier row, letter case
//           ignored                                            (Duplicate)
//        d. the folder holds an entry of that name as its own
//           lookup finds it; the row's own entry counts too    (Unchanged, Taken)
//      A name that passes a and b counts as earlier for the rows after it.
//
// Umbenennen refuses the batch at its first row with a problem (RenameBatch.h turns the
// problem into its message); CheckEveryName goes on to the last row for the preview.

#include "engine/EqualNames.h"
#include "engine/FolderAccess.h"
#include "engine/NameComposition.h"
#include "engine/RowsByKey.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

enum class NameProblem : std::uint8_t {
    None,
    Empty,
    Characters,  // one of \ / : * ? " < > |
    TooLong,     // longer than the folder takes
    Duplicate,   // equal, letter case ignored, to the new name of another row
    Unchanged,   // the row's own name: the file already bears it
    Taken,       // an entry of that name is in the folder
};
inline constexpr std::size_t NameProblemKinds = 7;

// The selected row at an index of the batch (from 0, in list order).
using SelectedRowAt = std::function<NameAndDate(std::size_t index)>;

// The names a batch gives its rows. They are composed as they are asked for and never
// held, which keeps a million of them to a few bytes each. Where equal names of burst
// shots are numbered (EqualNames.h), every name is composed once here first, with
// foldCase comparing them, and kept in one block of text with the numbered ones: the
// names are then read from there, not composed a second time. stop ends that early, and
// the caller, which asks stop again, throws the names away.
class BatchNames {
public:
    BatchNames(const RenameSettings& settings, std::size_t count, SelectedRowAt rowAt,
               const CaseFolding& foldCase = {}, const StopAsked& stop = {});

    std::size_t size() const { return m_count; }

    // Every row's name now and its new name, in list order; the sink returns false to end
    // early. False when the sink or stop ended it.
    using NameSink = std::function<bool(std::size_t row, std::string_view oldName, std::string_view newName)>;
    bool ForEach(const NameSink& sink, const StopAsked& stop = {}) const;

    // One row's new name, as ForEach gives it.
    std::string NameOf(std::size_t row) const;

    // The rows whose names the numbering of equal names changed, with those names.
    const std::shared_ptr<const NumberedNames>& Numbered() const { return m_numbered; }

private:
    bool ForEachComposed(const NameSink& sink, const StopAsked& stop) const;

    const RenameSettings& m_settings;
    std::size_t m_count;
    SelectedRowAt m_rowAt;
    NameList m_composed;  // every row's name as composed, where equal names are numbered
    std::shared_ptr<const NumberedNames> m_numbered;
};

struct NameVerdict {
    NameProblem problem = NameProblem::None;
    std::size_t sameAs = 0;  // Duplicate: the earlier row whose name it equals
};

// Tests the names of a batch one row after the other, from the first in list order. An
// earlier name is asked of names again only where a new one may equal it.
class NameChecker {
public:
    NameChecker(const BatchNames& names, EntryLookup& folder, const CaseFolding& foldCase);

    // The first test the row's new name fails. Rows are asked in list order.
    NameVerdict Check(std::size_t row, std::string_view oldName, std::string_view newName);

    // A name that Check is to be given a few rows later: the places of the tables where
    // the lookups of tests c and d go are fetched into the cache meanwhile, so the
    // lookups of a million names wait for memory side by side, not one after the other.
    void Anticipate(std::string_view newName);

    std::size_t NameMax() const { return m_nameMax; }

private:
    const BatchNames& m_names;
    EntryLookup& m_folder;
    const CaseFolding& m_foldCase;
    std::size_t m_nameMax;
    RowsByKey m_earlier;  // the rows whose names passed tests a and b, by their folded names
    // Room used again from name to name.
    std::string m_key;
    std::string m_otherKey;
    std::string m_aheadKey;
    std::string m_entryName;
};

// The characters a new name must not hold, in the order the refusal lists them.
inline constexpr std::string_view ForbiddenCharacters = "\\/:*?\"<>|";

bool HasForbiddenCharacter(std::string_view name);

// Every row's first problem, as the preview marks them. A name equal to the name of a
// later row is a duplicate too, unless it has a problem of its own, so both names of a
// pair are marked.
struct CheckedNames {
    std::vector<NameProblem> problems;
    std::vector<std::uint32_t> sameAs;  // of a Duplicate: another row of the same name
    std::shared_ptr<const NumberedNames> numbered;  // rows named by the numbering of equal names (BatchNames)
    std::array<std::size_t, NameProblemKinds> counts{};
    std::size_t nameMax = 255;

    std::size_t Count(NameProblem problem) const { return counts[static_cast<std::size_t>(problem)]; }
    // The number of rows with a problem.
    std::size_t Refused() const;
};

// Empty problems and counts when stop ended it early.
CheckedNames CheckEveryName(const BatchNames& names, EntryLookup& folder, const CaseFolding& foldCase,
                            const StopAsked& stop = {});

// ---- Texts of the preview

// The reason the batch would refuse a new name, as a sentence without the name, e.g.
// "Der Name kommt mehrmals vor."
std::string NameProblemText(NameProblem problem, std::size_t nameMax);

// The problems of the batch in one line, counts with German grouping, e.g.
// "2 Namen kommen doppelt vor, 1 Name ist zu lang"; where there is none, that every name
// is fine.
std::string NameCheckSummary(const CheckedNames& checked);

// A count with the German thousands separator: 60000 gives "60.000".
std::string GroupedCount(std::size_t count);

// "1 Datei", "60.000 Dateien".
std::string FileCountText(std::size_t count);

}  // namespace korvel
