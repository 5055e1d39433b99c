#pragma once

#include <QAbstractScrollArea>
#include <string>
#include <vector>

namespace korvel {

// The read-only preview memo. It holds the new names as UTF-8 lines and decodes and
// draws only the lines in sight: a text document filled with 100,000 lines costs far
// more than composing the names. Whole lines are selected with the mouse or with Shift
// and the arrow keys, and Ctrl+C copies them.
class PreviewView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);

    void Clear();
    void SetLines(std::vector<std::string> lines);
    const std::vector<std::string>& Lines() const { return m_lines; }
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

    std::vector<std::string> m_lines;
    int m_contentWidth = 0;
    int m_anchor = -1;
    int m_cursor = -1;
};

}  // namespace korvel
