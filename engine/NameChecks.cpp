/*
 * Composes the new names of a batch, finds the first problem of each and words the results in
 * German. CheckEveryName drives the work: BatchNames::ForEach hands over the names in list order,
 * a NameChecker tests them, and the tallied problems then feed the summary. The checker keeps the
 * names it has passed so far, so rows must reach it in order and once each. Both classes hold
 * references to what they are given, which must outlive them.
 */
#include "engine/NameChecks.h"

#include <algorithm>
#include <array>

namespace korvel {

namespace {

// A table of the forbidden bytes: find_first_of searches the set once for every byte of
// the name, and every new name of a batch is tested.
constexpr std::array<bool, 256> ForbiddenBytes = [] {
    std::array<bool, 256> forbidden{};
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise give a
    // negative index.
    for (const char c : ForbiddenCharacters)
        forbidden[static_cast<unsigned char>(c)] = true;
    return forbidden;
}();


// How often a walk through the names of a long batch asks whether it is to stop.
constexpr std::size_t StopCheckRows = 256;

// How many rows ahead of its test a name is announced to the checker: enough for its
// lookups to arrive from memory meanwhile.
constexpr std::size_t CheckAheadRows = 16;

std::size_t Index(NameProblem problem)
{
    return static_cast<std::size_t>(problem);
}

// Marks the earlier name of each pair too, where it has no problem of its own: the user
// is to see both names that would come out the same.
void MarkEarlierOfPairs(CheckedNames& checked)
{
    // Runs after all tests, since a name counts as free of problems only once its own row is done.
    // If rows 0, 1 and 2 are equal and both later ones point to row 0, row 1 marks row 0 and sets
    // its sameAs to 1; row 2 then finds it marked and leaves it alone.
    for (std::size_t row = 0; row < checked.problems.size(); ++row) {
        if (checked.problems[row] != NameProblem::Duplicate)
            continue;
        const std::uint32_t earlier = checked.sameAs[row];
        if (checked.problems[earlier] == NameProblem::None) {
            checked.problems[earlier] = NameProblem::Duplicate;
            checked.sameAs[earlier] = static_cast<std::uint32_t>(row);
        }
    }
}

struct CountedText {
    NameProblem problem;
    const char* one;
    const char* many;  // after the count
};

// In the order the summary names them: what users meet most first.
constexpr CountedText SummaryParts[] = {
    {NameProblem::Duplicate, "1 Name kommt doppelt vor", " Namen kommen doppelt vor"},
    {NameProblem::Taken, "1 Name ist bereits vorhanden", " Namen sind bereits vorhanden"},
    {NameProblem::Unchanged, "1 Name bleibt unverändert", " Namen bleiben unverändert"},
    {NameProblem::Characters, "1 Name enthält ein unzulässiges Zeichen", " Namen enthalten unzulässige Zeichen"},
    {NameProblem::Empty, "1 Name ist leer", " Namen sind leer"},
    {NameProblem::TooLong, "1 Name ist zu lang", " Namen sind zu lang"},
};

}  // namespace

bool HasForbiddenCharacter(std::string_view name)
{
    // Testing single bytes is enough for UTF-8 names: the forbidden characters are ASCII, and the
    // bytes of a multi-byte character are all 0x80 or above.
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return ForbiddenBytes[static_cast<unsigned char>(c)]; });
}

// Keeps a reference to settings, not a copy. The rows are handed to the numbering by a running
// counter, so it has to ask for them in list order.
BatchNames::BatchNames(const RenameSettings& settings, std::size_t count, SelectedRowAt rowAt,
                       const CaseFolding& foldCase, const StopAsked& stop)
    : m_settings(settings), m_count(count), m_rowAt(std::move(rowAt))
{
    std::size_t row = 0;
    m_numbered = std::make_shared<const NumberedNames>(
        NumberedEqualNames(settings, count, [&] { return m_rowAt(row++); }, foldCase, stop, &m_composed));
}

bool BatchNames::ForEach(const NameSink& sink, const StopAsked& stop) const
{
    // A full list means that the names were kept while equal ones were numbered; otherwise they
    // are composed afresh below.
    if (m_count > 0 && m_composed.size() == m_count)
        return ForEachComposed(sink, stop);
    std::size_t row = 0;
    std::string_view oldName;
    bool goOn = true;
    const NextSelectedRow nextRow = [&] {
        const NameAndDate taken = m_rowAt(row);
        oldName = taken.name;
        return taken;
    };
    // The composer asks for a stop only at every 256th row, so a refusal by the sink is remembered
    // in goOn and keeps the sink from being called again until then. The result needs goOn as
    // well, because a refusal after the last such question still lets the composer finish and
    // return true.
    const StopAsked stopped = [&] { return !goOn || (stop && stop()); };
    const bool composed = ComposeNewNames(
        m_settings, m_count, nextRow,
        [&](std::string_view name, bool) {
            goOn = goOn && sink(row, oldName, name);
            ++row;
        },
        stopped);
    return composed && goOn;
}

// The names composed for the numbering, each numbered one in place of its own.
bool BatchNames::ForEachComposed(const NameSink& sink, const StopAsked& stop) const
{
    std::size_t numbered = 0;
    for (std::size_t row = 0; row < m_count; ++row) {
        if (stop && row % StopCheckRows == 0 && stop())
            return false;
        std::string_view name = m_composed[row];
        // Two sorted lists walked side by side: numbered moves on only when its row is reached, so
        // the numbered rows must come in ascending order.
        if (numbered < m_numbered->size() && m_numbered->Row(numbered) == row)
            name = m_numbered->Name(numbered++);
        if (!sink(row, m_rowAt(row).name, name))
            return false;
    }
    return true;
}

std::string BatchNames::NameOf(std::size_t row) const
{
    // A numbered name goes before the composed one, as in ForEachComposed.
    if (const std::optional<std::string_view> numbered = m_numbered->NameOf(row))
        return std::string(*numbered);
    if (m_composed.size() == m_count)
        return std::string(m_composed[row]);
    std::string name;
    // The whole batch's count is passed along with the row, so number and width match those of
    // ForEach: with start number 1 and 100 rows, row 4 gets 005.
    ComposeNewNamesOfPart(
        m_settings, m_count, row, 1, [&] { return m_rowAt(row); },
        [&](std::string_view composed, bool) { name.assign(composed); });
    return name;
}

NameChecker::NameChecker(const BatchNames& names, EntryLookup& folder, const CaseFolding& foldCase)
    : m_names(names), m_folder(folder), m_foldCase(foldCase), m_nameMax(folder.NameMax()), m_earlier(names.size())
{
}

NameVerdict NameChecker::Check(std::size_t row, std::string_view oldName, std::string_view newName)
{
    if (newName.empty())
        return {NameProblem::Empty};
    if (HasForbiddenCharacter(newName))
        return {NameProblem::Characters};
    if (newName.size() > m_nameMax)
        return {NameProblem::TooLong};
    FoldNameInto(newName, m_foldCase, m_key);
    // Inserts the row when no equal key is found, so a name that then fails as Unchanged or Taken
    // still counts as earlier for later rows. The other row's name is rebuilt through NameOf
    // instead of being stored, and folded into a buffer of its own because m_key is still being
    // compared.
    const std::size_t earlier = m_earlier.FindOrInsert(m_key, row, [this](std::size_t other) -> const std::string& {
        FoldNameInto(m_names.NameOf(other), m_foldCase, m_otherKey);
        return m_otherKey;
    });
    if (earlier != RowsByKey::None)
        return {NameProblem::Duplicate, earlier};
    m_entryName.assign(newName);
    // The names are compared byte by byte. In a folder that ignores letter case, a.jpg to A.jpg
    // finds its own entry and is Taken, not Unchanged.
    if (m_folder.EntryExists(m_entryName))
        return {newName == oldName ? NameProblem::Unchanged : NameProblem::Taken};
    return {};
}

void NameChecker::Anticipate(std::string_view newName)
{
    FoldNameInto(newName, m_foldCase, m_aheadKey);
    m_earlier.Prefetch(m_aheadKey);
    m_folder.Anticipate(newName);
}

std::size_t CheckedNames::Refused() const
{
    std::size_t refused = 0;
    // Starts at 1 to leave out None, the first kind.
    for (std::size_t kind = 1; kind < NameProblemKinds; ++kind)
        refused += counts[kind];
    return refused;
}

CheckedNames CheckEveryName(const BatchNames& names, EntryLookup& folder, const CaseFolding& foldCase,
                            const StopAsked& stop)
{
    const std::size_t count = names.size();
    CheckedNames checked;
    checked.problems.resize(count);
    checked.sameAs.resize(count);
    NameChecker checker(names, folder, foldCase);
    checked.nameMax = checker.NameMax();
    // Each name is tested a few rows after it has been composed and announced to the
    // checker, with the names in between kept here.
    struct Waiting {
        std::string oldName;
        std::string newName;
    };
    std::array<Waiting, CheckAheadRows> waiting;
    const auto checkRow = [&](std::size_t row) {
        const Waiting& name = waiting[row % CheckAheadRows];
        const NameVerdict verdict = checker.Check(row, name.oldName, name.newName);
        checked.problems[row] = verdict.problem;
        checked.sameAs[row] = static_cast<std::uint32_t>(verdict.sameAs);
    };
    // Rows 16 apart share a slot, so the older row has to be tested before the new one overwrites
    // it. The names are copied because the composer reuses its buffer for the next row.
    const bool checkedAll = names.ForEach(
        [&](std::size_t row, std::string_view oldName, std::string_view newName) {
            checker.Anticipate(newName);
            if (row >= CheckAheadRows)
                checkRow(row - CheckAheadRows);
            Waiting& name = waiting[row % CheckAheadRows];
            name.oldName.assign(oldName);
            name.newName.assign(newName);
            return true;
        },
        stop);
    // A stopped run drops the rows already tested, so a partial result cannot pass for a complete
    // one.
    if (!checkedAll)
        return {};
    // Tests the rows still waiting. With 20 rows the walk has tested 0 to 3 and this loop takes 4
    // to 19; with 10 rows it takes them all.
    for (std::size_t row = count > CheckAheadRows ? count - CheckAheadRows : 0; row < count; ++row)
        checkRow(row);
    MarkEarlierOfPairs(checked);
    checked.numbered = names.Numbered();
    // Counted after the earlier names are marked, so two equal names without other problems count
    // as 2 duplicates.
    for (const NameProblem problem : checked.problems)
        ++checked.counts[Index(problem)];
    return checked;
}

std::string NameProblemText(NameProblem problem, std::size_t nameMax)
{
    // nameMax matters for TooLong alone; None gives an empty text.
    switch (problem) {
    case NameProblem::Empty:
        return "Der Name ist leer.";
    case NameProblem::Characters:
        return "Der Name enthält eines der Zeichen \\ / : * ? \" < > |.";
    case NameProblem::TooLong:
        return "Der Name ist zu lang: der Ordner erlaubt höchstens " + GroupedCount(nameMax) + " Bytes.";
    case NameProblem::Duplicate:
        return "Der Name kommt doppelt vor.";
    case NameProblem::Unchanged:
        return "Der Name bleibt unverändert: die Datei heißt schon so.";
    case NameProblem::Taken:
        return "Der Name ist bereits vorhanden: der Ordner enthält einen Eintrag dieses Namens.";
    case NameProblem::None:
        break;
    }
    return {};
}

std::string NameCheckSummary(const CheckedNames& checked)
{
    std::string summary;
    // Kinds without a row are left out, so an empty summary means that no name was refused.
    for (const CountedText& part : SummaryParts) {
        const std::size_t count = checked.Count(part.problem);
        if (count == 0)
            continue;
        if (!summary.empty())
            summary += ", ";
        summary += count == 1 ? std::string(part.one) : GroupedCount(count) + part.many;
    }
    if (!summary.empty())
        return summary;
    const std::size_t rows = checked.problems.size();
    return rows == 1 ? "Der neue Name ist in Ordnung" : "Alle " + GroupedCount(rows) + " neuen Namen sind in Ordnung";
}

std::string GroupedCount(std::size_t count)
{
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A point goes in wherever a multiple of three digits remains: 60000 gets one at i = 2,
        // with three left. The test i > 0 keeps 123 from becoming .123.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += '.';
        text += digits[i];
    }
    return text;
}

std::string FileCountText(std::size_t count)
{
    return count == 1 ? std::string("1 Datei") : GroupedCount(count) + " Dateien";
}

}  // namespace korvel
