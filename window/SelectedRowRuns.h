#pragma once

#include <cstddef>
#include <vector>

class QItemSelection;

namespace korvel {

// The selected rows of the list as sorted runs without overlaps, each with the count of
// selected rows before it: the preview finds the n-th selected row without walking the
// others, and a walk never sees a row twice however the selection model holds them.
class SelectedRowRuns {
public:
    struct Run {
        int first;
        int last;
        std::size_t before;  // selected rows in the runs before this one
    };

    SelectedRowRuns() = default;
    // Rows at or beyond rowCount are left out.
    SelectedRowRuns(const QItemSelection& selection, int rowCount);

    std::size_t Count() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const std::vector<Run>& Runs() const { return m_runs; }

    // The list row of the selected row at index (from 0, in list order).
    int ListRow(std::size_t index) const;

    bool SameRows(const SelectedRowRuns& other) const;

private:
    std::vector<Run> m_runs;
    std::size_t m_count = 0;
};

}  // namespace korvel
