/*
 * Serves preview rows on demand: the runs turn an index among the selected rows into a list row,
 * the reader gives its old name and date, and the composition its new name. Show and Clear raise
 * the generation, so that TakeChecked turns down the results of a check begun before them.
 */
#include "window/PreviewRows.h"

#include <algorithm>

namespace korvel {

namespace {

// The selected rows from the one at index on, one after the other.
NextSelectedRow WalkFrom(std::shared_ptr<const SelectedRowRuns> runs, PreviewRows::RowReader reader, std::size_t index,
                         PreviewMark* mark)
{
    const auto& all = runs->Runs();
    // Finds the last run whose before is not above index. With runs 2 to 4 (before 0) and 10 to 12
    // (before 3), index 4 falls in the second and gives row 10 + (4 - 3) = 11.
    auto run = std::upper_bound(all.begin(), all.end(), index,
                                [](std::size_t wanted, const SelectedRowRuns::Run& r) { return wanted < r.before; }) -
               1;
    int row = run->first + static_cast<int>(index - run->before);
    return [runs = std::move(runs), reader = std::move(reader), run, row, mark]() mutable {
        // The step to the next run waits until another row is asked for, so the walk does not
        // leave the last run after its final row.
        if (row > run->last)
            row = (++run)->first;
        return reader(row++, mark);
    };
}

}  // namespace

void PreviewRows::Clear()
{
    ++m_generation;
    m_runs = std::make_shared<SelectedRowRuns>();
    m_reader = {};
    m_checked.reset();
    m_dateMarks = false;
}

std::uint64_t PreviewRows::Show(const RenameSettings& settings, SelectedRowRuns runs, RowReader reader, bool dateMarks)
{
    m_settings = settings;
    // A new object, not a change of the old one: functions handed out by RowAt may still be
    // reading that.
    m_runs = std::make_shared<const SelectedRowRuns>(std::move(runs));
    m_reader = std::move(reader);
    m_dateMarks = dateMarks;
    m_checked.reset();
    return ++m_generation;
}

bool PreviewRows::TakeChecked(std::uint64_t generation, std::shared_ptr<const CheckedNames> checked)
{
    // ReadRows looks problems up by row index, so their number has to match the rows.
    if (generation != m_generation || !checked || checked->problems.size() != RowCount())
        return false;
    m_checked = std::move(checked);
    return true;
}

SelectedRowAt PreviewRows::RowAt() const
{
    return [runs = m_runs, reader = m_reader](std::size_t index) { return reader(runs->ListRow(index), nullptr); };
}

void PreviewRows::ReadRows(std::size_t first, std::size_t count,
                           const std::function<void(std::size_t row, const PreviewRow&)>& sink) const
{
    if (first >= RowCount())
        return;
    count = std::min(count, RowCount() - first);
    PreviewMark mark = PreviewMark::None;
    const NextSelectedRow walk = WalkFrom(m_runs, m_reader, first, m_dateMarks ? &mark : nullptr);
    PreviewRow row;
    std::size_t index = first;
    // row and mark hold one row at a time, so a name has to be handed out before the next row is
    // taken.
    const NextSelectedRow keepOldName = [&] {
        const NameAndDate taken = walk();
        row.oldName.assign(taken.name);
        return taken;
    };
    // Names of burst shots numbered apart come with the check, which saw every name.
    const NumberedNames* numbered = m_checked != nullptr && m_checked->numbered ? m_checked->numbered.get() : nullptr;
    std::size_t nextNumbered = numbered != nullptr ? numbered->FirstFrom(first) : 0;
    ComposeNewNamesOfPart(m_settings, RowCount(), first, count, keepOldName, [&](std::string_view name, bool tookDate) {
        if (numbered != nullptr && nextNumbered < numbered->size() && numbered->Row(nextNumbered) == index)
            row.newName.assign(numbered->Name(nextNumbered++));
        else
            row.newName.assign(name);
        // A row is marked only where its name takes the date.
        row.dateMark = tookDate ? mark : PreviewMark::None;
        row.checked = m_checked != nullptr;
        row.problem = row.checked ? m_checked->problems[index] : NameProblem::None;
        row.sameAsName.clear();
        // sameAs holds an index among the selected rows, which the runs turn into a list row;
        // nullptr keeps this row's mark from being overwritten.
        if (row.problem == NameProblem::Duplicate)
            row.sameAsName.assign(m_reader(m_runs->ListRow(m_checked->sameAs[index]), nullptr).name);
        sink(index++, row);
    });
}

}  // namespace korvel
