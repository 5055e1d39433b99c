#pragma once

#include <QAbstractScrollArea>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// What a line of the preview shows beside the name, in a margin of its own (never part of
// the name): where the recording date is chosen, a name that took the modification date
// because the file has no recording date, or one whose recording date is still being read.
enum class PreviewMark : std::uint8_t { None, ModificationDate, DateBeingRead };

// The preview's lines in one block of text with the end of each: a million lines cost
// their bytes and four more each, not a string apiece.
class PreviewLines {
public:
    PreviewLines() = default;
    PreviewLines(std::initializer_list<std::string_view> lines);
    void Reserve(std::size_t lines, std::size_t bytes);
    void Append(std::string_view line);
    // Lines appended with a mark, even PreviewMark::None, give the preview its margin.
    void Append(std::string_view line, PreviewMark mark);
    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::string_view operator[](std::size_t line) const;
    bool HasMarks() const { return !m_marks.empty(); }
    PreviewMark Mark(std::size_t line) const { return line < m_marks.size() ? m_marks[line] : PreviewMark::None; }

private:
    std::string m_text;
    std::vector<std::uint32_t> m_ends;
    std::vector<PreviewMark> m_marks;
};

// The read-only preview memo. It holds the new names as UTF-8 lines and decodes and
// draws only the lines in sight: a text document filled with 100,000 lines costs far
// more than composing the names. Whole lines are selected with the mouse or with Shift
// and the arrow keys, and Ctrl+C copies them.
class PreviewView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);

    void Clear();
    void SetLines(PreviewLines lines);
    // The same, keeping the scroll position and the selected lines where the count of
    // lines stays: dates that arrive while the user reads the preview do not move it.
    void UpdateLines(PreviewLines lines);
    PreviewMark Mark(std::size_t line) const { return m_lines.Mark(line); }
    static QString MarkText(PreviewMark mark);
    std::size_t LineCount() const { return m_lines.size(); }
    std::string_view Line(std::size_t line) const { return m_lines[line]; }
    // Every line as a string of its own, a copy.
    std::vector<std::string> Lines() const;
    bool IsEmpty() const { return m_lines.empty(); }

    // Every line, joined with line breaks, as the memo's whole text.
    QString PlainText() const;
    QString SelectedText() const;
    void SelectAllLines();
    void CopySelection() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int LineHeight() const;
    int MarginWidth() const;
    int VisibleLineCount() const;
    int LineAt(int y) const;
    bool HasSelection() const { return m_anchor >= 0 && m_cursor >= 0; }
    void MoveCursorTo(int line, bool extend);
    void EnsureLineVisible(int line);
    void EstimateContentWidth();
    void UpdateScrollBars();
    QString JoinedLines(std::size_t first, std::size_t last) const;

    PreviewLines m_lines;
    int m_contentWidth = 0;
    int m_anchor = -1;
    int m_cursor = -1;
};

}  // namespace korvel
