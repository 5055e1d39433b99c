#include "window/PreviewView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace korvel {

namespace {

constexpr int TextMargin = 3;
// Measuring every line of a large preview would cost more than composing it; the
// longest lines by byte count give the width, and painting widens it if a shorter but
// wider line comes into sight.
constexpr std::size_t MeasuredLongestLines = 16;

}  // namespace

PreviewLines::PreviewLines(std::initializer_list<std::string_view> lines)
{
    for (std::string_view line : lines)
        Append(line);
}

void PreviewLines::Reserve(std::size_t lines, std::size_t bytes)
{
    m_ends.reserve(lines);
    m_text.reserve(bytes);
}

void PreviewLines::Append(std::string_view line)
{
    m_text.append(line);
    m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
}

void PreviewLines::Append(std::string_view line, PreviewMark mark)
{
    m_marks.resize(m_ends.size(), PreviewMark::None);
    Append(line);
    m_marks.push_back(mark);
}

std::string_view PreviewLines::operator[](std::size_t line) const
{
    const std::size_t start = line == 0 ? 0 : m_ends[line - 1];
    return std::string_view(m_text).substr(start, m_ends[line] - start);
}

PreviewView::PreviewView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    UpdateScrollBars();
}

void PreviewView::Clear()
{
    if (m_lines.empty() && !HasSelection())
        return;
    SetLines({});
}

std::vector<std::string> PreviewView::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(m_lines.size());
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        lines.emplace_back(m_lines[i]);
    return lines;
}

void PreviewView::SetLines(PreviewLines lines)
{
    m_lines = std::move(lines);
    m_anchor = m_cursor = -1;
    EstimateContentWidth();
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void PreviewView::UpdateLines(PreviewLines lines)
{
    if (lines.size() != m_lines.size()) {
        SetLines(std::move(lines));
        return;
    }
    const int vertical = verticalScrollBar()->value();
    const int horizontal = horizontalScrollBar()->value();
    m_lines = std::move(lines);
    EstimateContentWidth();
    UpdateScrollBars();
    verticalScrollBar()->setValue(vertical);
    horizontalScrollBar()->setValue(horizontal);
    viewport()->update();
}

QString PreviewView::MarkText(PreviewMark mark)
{
    switch (mark) {
    case PreviewMark::ModificationDate:
        return QStringLiteral("*");
    case PreviewMark::DateBeingRead:
        return QStringLiteral("…");
    case PreviewMark::None:
        break;
    }
    return {};
}

int PreviewView::MarginWidth() const
{
    if (!m_lines.HasMarks())
        return 0;
    const QFontMetrics metrics = fontMetrics();
    return std::max(metrics.horizontalAdvance(MarkText(PreviewMark::ModificationDate)),
                    metrics.horizontalAdvance(MarkText(PreviewMark::DateBeingRead))) +
           2 * TextMargin;
}

QString PreviewView::JoinedLines(std::size_t first, std::size_t last) const
{
    std::string joined;
    for (std::size_t i = first; i <= last && i < m_lines.size(); ++i) {
        if (i > first)
            joined += '\n';
        joined += m_lines[i];
    }
    return QString::fromUtf8(joined);
}

QString PreviewView::PlainText() const
{
    return m_lines.empty() ? QString() : JoinedLines(0, m_lines.size() - 1);
}

QString PreviewView::SelectedText() const
{
    if (!HasSelection() || m_lines.empty())
        return {};
    const auto first = static_cast<std::size_t>(std::min(m_anchor, m_cursor));
    const auto last = static_cast<std::size_t>(std::max(m_anchor, m_cursor));
    return JoinedLines(first, last);
}

void PreviewView::SelectAllLines()
{
    if (m_lines.empty())
        return;
    m_anchor = 0;
    m_cursor = static_cast<int>(m_lines.size()) - 1;
    viewport()->update();
}

void PreviewView::CopySelection() const
{
    if (HasSelection())
        QApplication::clipboard()->setText(SelectedText());
}

int PreviewView::LineHeight() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

int PreviewView::VisibleLineCount() const
{
    return std::max(1, viewport()->height() / LineHeight());
}

int PreviewView::LineAt(int y) const
{
    const int line = verticalScrollBar()->value() + std::max(0, y) / LineHeight();
    return std::clamp(line, 0, std::max(0, static_cast<int>(m_lines.size()) - 1));
}

void PreviewView::EstimateContentWidth()
{
    std::vector<std::size_t> longest;
    longest.reserve(MeasuredLongestLines + 1);
    auto shorter = [this](std::size_t a, std::size_t b) { return m_lines[a].size() > m_lines[b].size(); };
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (longest.size() == MeasuredLongestLines && m_lines[i].size() <= m_lines[longest.front()].size())
            continue;
        longest.push_back(i);
        std::push_heap(longest.begin(), longest.end(), shorter);
        if (longest.size() > MeasuredLongestLines) {
            std::pop_heap(longest.begin(), longest.end(), shorter);
            longest.pop_back();
        }
    }
    const QFontMetrics metrics = fontMetrics();
    m_contentWidth = 0;
    for (std::size_t i : longest)
        m_contentWidth = std::max(m_contentWidth, metrics.horizontalAdvance(QString::fromUtf8(m_lines[i])));
}

void PreviewView::UpdateScrollBars()
{
    const int lineCount = static_cast<int>(m_lines.size());
    const int visible = VisibleLineCount();
    verticalScrollBar()->setRange(0, std::max(0, lineCount - visible));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    const int width = m_contentWidth + 2 * TextMargin + MarginWidth();
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth() * 2);
}

void PreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int lineHeight = LineHeight();
    const int first = verticalScrollBar()->value();
    const int last = std::min(static_cast<int>(m_lines.size()), first + VisibleLineCount() + 1);
    const int margin = MarginWidth();
    const int x = TextMargin + margin - horizontalScrollBar()->value();
    const int ascent = fontMetrics().ascent();
    const int selFirst = HasSelection() ? std::min(m_anchor, m_cursor) : -1;
    const int selLast = HasSelection() ? std::max(m_anchor, m_cursor) : -2;
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    int widest = m_contentWidth;
    for (int line = first; line < last; ++line) {
        const int y = (line - first) * lineHeight;
        const QString text = QString::fromUtf8(m_lines[static_cast<std::size_t>(line)]);
        const bool selected = line >= selFirst && line <= selLast;
        if (selected)
            painter.fillRect(QRect(0, y, viewport()->width(), lineHeight), palette().brush(group, QPalette::Highlight));
        const PreviewMark mark = m_lines.Mark(static_cast<std::size_t>(line));
        // A name still waiting for its date is drawn faint: it may change.
        const QPalette::ColorRole ink = selected ? QPalette::HighlightedText
                                        : mark == PreviewMark::DateBeingRead ? QPalette::PlaceholderText
                                                                             : QPalette::Text;
        painter.setPen(palette().color(group, ink));
        painter.drawText(QPoint(x, y + ascent), text);
        if (mark != PreviewMark::None)
            painter.drawText(QPoint(x - margin, y + ascent), MarkText(mark));
        widest = std::max(widest, fontMetrics().horizontalAdvance(text));
    }
    if (widest > m_contentWidth) {
        m_contentWidth = widest;
        // A scroll bar that appears now would resize the viewport in the middle of
        // its own paint.
        QMetaObject::invokeMethod(this, &PreviewView::UpdateScrollBars, Qt::QueuedConnection);
    }
}

void PreviewView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void PreviewView::MoveCursorTo(int line, bool extend)
{
    if (m_lines.empty())
        return;
    line = std::clamp(line, 0, static_cast<int>(m_lines.size()) - 1);
    if (!extend || m_anchor < 0)
        m_anchor = line;
    m_cursor = line;
    EnsureLineVisible(line);
    viewport()->update();
}

void PreviewView::EnsureLineVisible(int line)
{
    QScrollBar* bar = verticalScrollBar();
    if (line < bar->value())
        bar->setValue(line);
    else if (line >= bar->value() + VisibleLineCount())
        bar->setValue(line - VisibleLineCount() + 1);
}

void PreviewView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_lines.empty()) {
        const int line = LineAt(event->position().toPoint().y());
        if (line < static_cast<int>(m_lines.size()))
            MoveCursorTo(line, event->modifiers() & Qt::ShiftModifier);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void PreviewView::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && !m_lines.empty())
        MoveCursorTo(LineAt(event->position().toPoint().y()), true);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void PreviewView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const int current = m_cursor < 0 ? verticalScrollBar()->value() : m_cursor;
    switch (event->key()) {
    case Qt::Key_Up:
        MoveCursorTo(m_cursor < 0 ? current : current - 1, extend);
        return;
    case Qt::Key_Down:
        MoveCursorTo(m_cursor < 0 ? current : current + 1, extend);
        return;
    case Qt::Key_PageUp:
        MoveCursorTo(current - VisibleLineCount(), extend);
        return;
    case Qt::Key_PageDown:
        MoveCursorTo(current + VisibleLineCount(), extend);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier)
            MoveCursorTo(0, extend);
        else
            horizontalScrollBar()->setValue(0);
        return;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            MoveCursorTo(static_cast<int>(m_lines.size()) - 1, extend);
        else
            horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void PreviewView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("Kopieren"), this, &PreviewView::CopySelection);
    copy->setEnabled(HasSelection());
    QAction* all = menu.addAction(QStringLiteral("Alles markieren"), this, &PreviewView::SelectAllLines);
    all->setEnabled(!m_lines.empty());
    menu.exec(event->globalPos());
}

void PreviewView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void PreviewView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void PreviewView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        EstimateContentWidth();
        UpdateScrollBars();
    }
}

}  // namespace korvel
