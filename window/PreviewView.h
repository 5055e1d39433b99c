#pragma once

#include <QAbstractScrollArea>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// The preview's lines in one block of text with the end of each: a million lines cost
// their bytes and four more each, not a string apiece.
class PreviewLines {
public:
    PreviewLines() = default;
    PreviewLines(std::initializer_list<std::string_view> lines);
    void Reserve(std::size_t lines, std::size_t bytes);
    void Append(std::string_view line);
    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::string_view operator[](std::size_t line) const;

private:
    std::string m_text;
    std::vector<std::uint32_t> m_ends;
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
