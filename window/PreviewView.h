#pragma once

#include "engine/NameChecks.h"

#include <QAbstractScrollArea>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvel {

// What a row of the preview shows about its date, in a margin of its own (never part of
// the name): where the recording date is chosen, a name that took the modification date
// because the file has no recording date, or one whose recording date is still being read.
enum class PreviewMark : std::uint8_t { None, ModificationDate, DateBeingRead };

// One row of the preview: a selected file's name now and the name Umbenennen would give
// it, and what is known of that name.
struct PreviewRow {
    std::string oldName;
    std::string newName;
    PreviewMark dateMark = PreviewMark::None;
    bool checked = false;                     // the tests of Umbenennen have run over this name
    NameProblem problem = NameProblem::None;  // what they found, once checked
    std::string sameAsName;                   // of a Duplicate: the old name of the other row
};

// Where the preview takes its rows from. Rows are asked for only as they come into sight,
// or when the user copies them: a million selected files cost nothing until shown.
class PreviewContent {
public:
    virtual ~PreviewContent() = default;
    virtual std::size_t RowCount() const = 0;
    // The rows first to first + count - 1, in order.
    virtual void ReadRows(std::size_t first, std::size_t count,
                          const std::function<void(std::size_t row, const PreviewRow&)>& sink) const = 0;
    // Whether rows may carry date marks, which take a margin of their own.
    virtual bool HasDateMarks() const = 0;
    // The longest name the folder takes, for the reason of a name that is too long.
    virtual std::size_t NameMax() const = 0;
};

// The read-only preview: one row per selected file, its name now and its new name side by
// side, with a mark where Umbenennen would refuse the new name, and the date marks. It
// draws only the rows in sight. Whole rows are selected with the mouse or with Shift and
// the arrow keys, and Ctrl+C copies their new names, one per line. With no rows it says
// how to begin.
class PreviewView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);
    ~PreviewView() override;

    // The content stays the caller's; nullptr shows no rows.
    void SetContent(const PreviewContent* content);
    // The content has other rows: the view starts at the top with nothing selected.
    void ContentReplaced();
    // The same rows with other names or marks: the view keeps its place and selection
    // where the count of rows stays.
    void ContentUpdated();
    // What the empty preview says.
    void SetEmptyText(const QString& text);
    QString EmptyText() const { return m_emptyText; }

    std::size_t LineCount() const;
    bool IsEmpty() const { return LineCount() == 0; }
    PreviewRow Row(std::size_t row) const;
    std::string Line(std::size_t row) const { return Row(row).newName; }
    PreviewMark Mark(std::size_t row) const { return Row(row).dateMark; }
    NameProblem Problem(std::size_t row) const { return Row(row).problem; }
    // The new names, one string each.
    std::vector<std::string> Lines() const;
    // What the row says in words: its names, its mark and the reason (the tooltip and
    // what a screen reader reads).
    QString RowDescription(std::size_t row) const;
    static QString MarkText(PreviewMark mark);

    // The new names of every row, joined with line breaks.
    QString PlainText() const;
    QString SelectedText() const;
    void SelectAllLines();
    void CopySelection() const;
    int CurrentRow() const { return m_cursor; }

    // No more than its least height: a short window scrolls the inputs above it before
    // the preview loses a row, a tall one gives the preview the rest.
    QSize sizeHint() const override;

    // The rows in sight.
    int FirstVisibleRow() const;
    int VisibleRowCount() const;
    int RowHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int RefusalSlotWidth() const;
    int MarginWidth() const;
    int ArrowWidth() const;
    int RowAt(int y) const;
    bool HasSelection() const { return m_anchor >= 0 && m_cursor >= 0; }
    void MoveCursorTo(int row, bool extend);
    void EnsureRowVisible(int row);
    void MeasureRowsInSight(bool fresh);
    void UpdateScrollBars();
    void PaintEmptyText(QPainter& painter);
    void PaintRow(QPainter& painter, const PreviewRow& row, int y, bool selected);
    QString JoinedNewNames(std::size_t first, std::size_t last) const;
    void TellRowsChanged();

    const PreviewContent* m_content = nullptr;
    QString m_emptyText;
    int m_oldWidth = 0;    // the widest name now of the rows seen, at most half the view
    int m_newWidth = 0;    // the widest new name of the rows seen
    int m_anchor = -1;
    int m_cursor = -1;
};

}  // namespace korvel
