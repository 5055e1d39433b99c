#pragma once

#include "engine/NameChecks.h"
#include "engine/NameComposition.h"
#include "window/PreviewView.h"
#include "window/SelectedRowRuns.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace korvel {

// What the preview shows: the selected rows of the list, each with the name Umbenennen
// would give it, composed with the batch numbering only as the rows come into sight, and
// the marks of the check of every name (PreviewChecks) once it has come in. Each change
// of the inputs or of the selection starts a new generation; marks of an older one are
// never shown.
class PreviewRows : public PreviewContent {
public:
    // A list row's name and the date "[&]" takes, as the batch takes them; where mark is
    // given, the row's date mark. It must be safe to call on the checks' thread while the
    // list's rows stay as they are.
    using RowReader = std::function<NameAndDate(int listRow, PreviewMark* mark)>;

    void Clear();
    // New inputs or a new selection. dateMarks: the rows carry date marks (the recording
    // date is chosen). Returns the new generation.
    std::uint64_t Show(const RenameSettings& settings, SelectedRowRuns runs, RowReader reader, bool dateMarks);
    // Marks of generation; false (and nothing taken) when they are of an older one.
    bool TakeChecked(std::uint64_t generation, std::shared_ptr<const CheckedNames> checked);

    std::uint64_t Generation() const { return m_generation; }
    bool IsChecked() const { return m_checked != nullptr; }
    const CheckedNames* Checked() const { return m_checked.get(); }
    const RenameSettings& Settings() const { return m_settings; }
    const SelectedRowRuns& Runs() const { return *m_runs; }
    // Any row by its index, for the check on its own thread; it keeps what it needs, so
    // later changes of the preview do not touch it.
    SelectedRowAt RowAt() const;

    std::size_t RowCount() const override { return m_runs->Count(); }
    void ReadRows(std::size_t first, std::size_t count,
                  const std::function<void(std::size_t row, const PreviewRow&)>& sink) const override;
    bool HasDateMarks() const override { return m_dateMarks; }
    std::size_t NameMax() const override { return m_checked ? m_checked->nameMax : 255; }

private:
    RenameSettings m_settings;
    std::shared_ptr<const SelectedRowRuns> m_runs = std::make_shared<SelectedRowRuns>();
    RowReader m_reader;
    bool m_dateMarks = false;
    std::uint64_t m_generation = 0;
    std::shared_ptr<const CheckedNames> m_checked;
};

}  // namespace korvel
