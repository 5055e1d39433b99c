/*
 * Clips the ranges of a selection to the list, sorts them and joins them into runs, then numbers
 * the runs so that ListRow can search them by halves. A set of rows has just one such form, which
 * lets SameRows compare run by run.
 */
#include "window/SelectedRowRuns.h"

#include <QItemSelection>
#include <algorithm>

namespace korvel {

SelectedRowRuns::SelectedRowRuns(const QItemSelection& selection, int rowCount)
{
    std::vector<Run> runs;
    runs.reserve(static_cast<std::size_t>(selection.size()));
    for (const QItemSelectionRange& range : selection)
        if (range.isValid() && range.top() < rowCount)
            runs.push_back({range.top(), std::min(range.bottom(), rowCount - 1), 0});
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
    for (const Run& run : runs) {
        // The + 1 joins neighbours too: 2-4 and 5-7 become 2-7. The max keeps 2-9 whole when 3-5
        // follows.
        if (!m_runs.empty() && run.first <= m_runs.back().last + 1)
            m_runs.back().last = std::max(m_runs.back().last, run.last);
        else
            m_runs.push_back(run);
    }
    for (Run& run : m_runs) {
        // Runs 2-4 and 8-9 get 0 and 3, and the count ends at 5.
        run.before = m_count;
        m_count += static_cast<std::size_t>(run.last - run.first + 1);
    }
}

int SelectedRowRuns::ListRow(std::size_t index) const
{
    // index must be below Count(). With those runs, index 4 lands in 8-9 and gives 8 + (4 - 3) =
    // 9.
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                        [](std::size_t wanted, const Run& run) { return wanted < run.before; });
    const Run& run = *(after - 1);
    return run.first + static_cast<int>(index - run.before);
}

bool SelectedRowRuns::SameRows(const SelectedRowRuns& other) const
{
    return m_count == other.m_count &&
           std::equal(m_runs.begin(), m_runs.end(), other.m_runs.begin(), other.m_runs.end(),
                      [](const Run& a, const Run& b) { return a.first == b.first && a.last == b.last; });
}

}  // namespace korvel
