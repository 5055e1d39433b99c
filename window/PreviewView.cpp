/*
 * Draws a scrolling list of old and new names and lets the user select rows and copy their new
 * names. Rows are read from the content each time they are needed; the view itself keeps only the
 * widest column widths seen, in pixels, and the two ends of the selection, as row indexes or -1.
 * The vertical scroll bar counts rows, so its value is the index of the top row, while the
 * horizontal one counts pixels. New contents, fonts and wider rows pass through the same order:
 * measure the names, set the scroll ranges from the widths, then repaint. Mouse and keys both move
 * the selection through MoveCursorTo, which also scrolls and reports the current row to
 * accessibility.
 */
#include "window/PreviewView.h"

#include "window/PreviewAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace korvel {

namespace {

constexpr int TextMargin = 3;
// The names now take at most this share of the width; the new names matter more.
constexpr double OldNamesShare = 0.45;
const QString Arrow = QStringLiteral(" → ");
const QString RefusalGlyph = QStringLiteral("⚠");
const QString UnchangedGlyph = QStringLiteral("=");

// Bytes that are not valid UTF-8 come out as replacement characters, so the text shown or copied
// can differ from the bytes of the name.
QString Display(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString ProblemGlyph(NameProblem problem)
{
    switch (problem) {
    case NameProblem::None:
        return {};
    case NameProblem::Unchanged:
        return UnchangedGlyph;
    // Any other problem counts as a refusal, also one added to the enum later.
    default:
        return RefusalGlyph;
    }
}

// Light and dark palettes alike: the tint lies over the base colour, the glyph takes a
// red that stands out from it.
bool DarkBase(const QPalette& palette)
{
    // Lightness runs from 0 to 255, so the base colour counts as dark in the lower half.
    return palette.color(QPalette::Base).lightness() < 128;
}

QColor RefusalTint(const QPalette& palette)
{
    return DarkBase(palette) ? QColor(255, 80, 80, 55) : QColor(220, 40, 40, 38);
}

QColor RefusalInk(const QPalette& palette)
{
    return DarkBase(palette) ? QColor(255, 120, 110) : QColor(190, 20, 20);
}

}  // namespace

PreviewView::PreviewView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // With tracking on, moves arrive without a pressed button too, which is why mouseMoveEvent
    // tests for the left one.
    viewport()->setMouseTracking(true);
    InstallPreviewAccessibility();
    UpdateScrollBars();
}

PreviewView::~PreviewView() = default;

void PreviewView::SetContent(const PreviewContent* content)
{
    // The bare pointer is read at every paint, measure and copy, so the content has to outlive its
    // use here or be replaced by nullptr first.
    m_content = content;
    ContentReplaced();
}

void PreviewView::SetEmptyText(const QString& text)
{
    if (text == m_emptyText)
        return;
    m_emptyText = text;
    // The text is on screen only while there are no rows; otherwise the next empty paint picks it
    // up.
    if (LineCount() == 0)
        viewport()->update();
}

std::size_t PreviewView::LineCount() const
{
    return m_content ? m_content->RowCount() : 0;
}

// Copies the row, because the reference given to the sink need not hold beyond the call:
// PreviewRows fills one row object again and again. An index past the end gives a default row.
PreviewRow PreviewView::Row(std::size_t row) const
{
    PreviewRow found;
    if (m_content && row < LineCount())
        m_content->ReadRows(row, 1, [&](std::size_t, const PreviewRow& read) { found = read; });
    return found;
}

std::vector<std::string> PreviewView::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(LineCount());
    if (m_content)
        m_content->ReadRows(0, LineCount(), [&](std::size_t, const PreviewRow& row) { lines.push_back(row.newName); });
    return lines;
}

void PreviewView::ContentReplaced()
{
    m_anchor = m_cursor = -1;
    // Back to the top before measuring, since the measure reads the rows from the first visible
    // one on.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    MeasureRowsInSight(true);
    UpdateScrollBars();
    viewport()->update();
    TellRowsChanged();
}

void PreviewView::ContentUpdated()
{
    const int rows = static_cast<int>(LineCount());
    // One end past the last row drops the whole selection; it is not cut down to the rows that are
    // left.
    if (m_cursor >= rows || m_anchor >= rows)
        m_anchor = m_cursor = -1;
    // Not a fresh measure: the columns can grow here but not shrink, so they do not jump back and
    // forth as names change.
    MeasureRowsInSight(false);
    UpdateScrollBars();
    viewport()->update();
    TellRowsChanged();
}

void PreviewView::TellRowsChanged()
{
    ForgetAccessibleRows(this);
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

QString PreviewView::RowDescription(std::size_t index) const
{
    if (index >= LineCount())
        return {};
    const PreviewRow row = Row(index);
    QString text = Display(row.oldName) + Arrow + Display(row.newName);
    if (row.checked && row.problem != NameProblem::None) {
        QString reason = Display(NameProblemText(row.problem, m_content->NameMax()));
        // Goes in front of the last character of the reason, so that its closing punctuation still
        // ends the sentence.
        if (row.problem == NameProblem::Duplicate && !row.sameAsName.empty())
            reason.insert(reason.size() - 1, QStringLiteral(" (wie bei %1)").arg(Display(row.sameAsName)));
        text += QStringLiteral("\n") + reason;
    }
    if (row.dateMark == PreviewMark::ModificationDate)
        text += QStringLiteral("\n* Ohne Aufnahmedatum: das Änderungsdatum steht im Namen.");
    else if (row.dateMark == PreviewMark::DateBeingRead)
        text += QStringLiteral("\n… Das Aufnahmedatum wird noch gelesen.");
    return text;
}

QSize PreviewView::sizeHint() const
{
    return {QAbstractScrollArea::sizeHint().width(), std::max(minimumHeight(), 3 * RowHeight())};
}

int PreviewView::RowHeight() const
{
    // Row heights are divisors in VisibleRowCount, RowAt and the tooltip, so they must not be 0.
    // The two extra pixels leave one above the text, which PaintRow adds to the ascent, and one
    // below.
    return std::max(1, fontMetrics().lineSpacing() + 2);
}

int PreviewView::VisibleRowCount() const
{
    // Counts whole rows only: at 200 pixels and 19 a row that is 10, with part of an eleventh in
    // sight. Measuring and painting therefore read one row more. At least 1, so that paging still
    // moves in a very low view.
    return std::max(1, viewport()->height() / RowHeight());
}

int PreviewView::FirstVisibleRow() const
{
    return verticalScrollBar()->value();
}

int PreviewView::RowAt(int y) const
{
    // Positions above the viewport count as its top row, and those below the last row as the last
    // one. Without rows the result is 0, so callers test LineCount first.
    const int row = verticalScrollBar()->value() + std::max(0, y) / RowHeight();
    return std::clamp(row, 0, std::max(0, static_cast<int>(LineCount()) - 1));
}

int PreviewView::RefusalSlotWidth() const
{
    const QFontMetrics metrics = fontMetrics();
    return std::max(metrics.horizontalAdvance(RefusalGlyph), metrics.horizontalAdvance(UnchangedGlyph)) +
           2 * TextMargin;
}

// One slot for the refusal glyph, one for the date mark where there may be one.
int PreviewView::MarginWidth() const
{
    const QFontMetrics metrics = fontMetrics();
    int width = RefusalSlotWidth();
    // Goes by what the content may carry, not by the rows in sight, so the name columns do not
    // shift while scrolling. With a glyph of 12 pixels and marks of 7 and 10, the margin is 12 + 6
    // + 10 + 3 = 31.
    if (m_content && m_content->HasDateMarks())
        width += std::max(metrics.horizontalAdvance(MarkText(PreviewMark::ModificationDate)),
                          metrics.horizontalAdvance(MarkText(PreviewMark::DateBeingRead))) +
                 TextMargin;
    return width;
}

int PreviewView::ArrowWidth() const
{
    return fontMetrics().horizontalAdvance(Arrow);
}

// Measuring every row of a large preview would cost more than composing it; the rows in
// sight give the widths, and painting widens them when wider rows come into sight. A
// fresh measure lets the columns shrink for new contents.
void PreviewView::MeasureRowsInSight(bool fresh)
{
    if (fresh) {
        m_oldWidth = 0;
        m_newWidth = 0;
    }
    if (!m_content || LineCount() == 0)
        return;
    const QFontMetrics metrics = fontMetrics();
    const auto first = static_cast<std::size_t>(FirstVisibleRow());
    // The inner min keeps the unsigned difference from wrapping when the content has shrunk and
    // the scroll bar still has its old value: top row 50 of now 20 rows gives 20 - 20 = 0 rows to
    // read.
    const std::size_t count = std::min(LineCount() - std::min(first, LineCount()),
                                       static_cast<std::size_t>(VisibleRowCount() + 1));
    m_content->ReadRows(first, count, [&](std::size_t, const PreviewRow& row) {
        m_oldWidth = std::max(m_oldWidth, metrics.horizontalAdvance(Display(row.oldName)));
        m_newWidth = std::max(m_newWidth, metrics.horizontalAdvance(Display(row.newName)));
    });
}

void PreviewView::UpdateScrollBars()
{
    const int rowCount = static_cast<int>(LineCount());
    const int visible = VisibleRowCount();
    // The largest value puts the last row at the bottom: 100 rows with 10 visible give 0 to 90.
    verticalScrollBar()->setRange(0, std::max(0, rowCount - visible));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    // PaintRow caps the old names by the same formula; the two must stay alike, or the range no
    // longer fits what is drawn. In a view 400 wide, old names of 250 get 180; with margin 30,
    // arrow 20 and new names of 240 the width is 476, and the range ends at 76.
    const int oldColumn = std::min(m_oldWidth, static_cast<int>(viewport()->width() * OldNamesShare));
    const int width = MarginWidth() + oldColumn + ArrowWidth() + m_newWidth + 2 * TextMargin;
    horizontalScrollBar()->setRange(0, rowCount == 0 ? 0 : std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth() * 2);
}

void PreviewView::PaintEmptyText(QPainter& painter)
{
    if (m_emptyText.isEmpty())
        return;
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QRect area = viewport()->rect().adjusted(2 * TextMargin, 2 * TextMargin, -2 * TextMargin, -2 * TextMargin);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_emptyText);
}

void PreviewView::PaintRow(QPainter& painter, const PreviewRow& row, int y, bool selected)
{
    // The colours depend on the focus, so both focus events repaint the viewport.
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const int height = RowHeight();
    const int ascent = fontMetrics().ascent() + 1;
    const bool refused = row.checked && row.problem != NameProblem::None;
    // A name that stays as it is is shown as such, not as an error; Umbenennen still
    // refuses it, as the summary says.
    const bool unchanged = row.checked && row.problem == NameProblem::Unchanged;
    const QRect line(0, y, viewport()->width(), height);
    // The selection colour takes the place of the refusal tint; the glyph in the margin still
    // tells a refused row.
    if (selected)
        painter.fillRect(line, palette().brush(group, QPalette::Highlight));
    else if (refused && !unchanged)
        painter.fillRect(line, RefusalTint(palette()));
    const QColor text = palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // A name still waiting for its date is drawn faint: it may change.
    const QColor newInk = !selected && (row.dateMark == PreviewMark::DateBeingRead || unchanged)
                              ? palette().color(group, QPalette::PlaceholderText)
                              : text;

    const int scroll = horizontalScrollBar()->value();
    int x = TextMargin - scroll;
    if (refused) {
        painter.setPen(selected || unchanged ? text : RefusalInk(palette()));
        painter.drawText(QPoint(x, y + ascent), ProblemGlyph(row.problem));
    }
    painter.setPen(text);
    // Starts where the refusal slot ends, whether or not that slot is filled, so the marks of all
    // rows stand in one column.
    if (row.dateMark != PreviewMark::None)
        painter.drawText(QPoint(RefusalSlotWidth() - scroll, y + ascent), MarkText(row.dateMark));
    x = MarginWidth() - scroll;
    const int oldColumn = std::min(m_oldWidth, static_cast<int>(viewport()->width() * OldNamesShare));
    // Cut in the middle, where the extension and the start stay readable, only where the
    // name is wider than the column (the column's width is rounded, the text's is not).
    QString oldName = Display(row.oldName);
    if (fontMetrics().horizontalAdvance(oldName) > oldColumn)
        oldName = fontMetrics().elidedText(oldName, Qt::ElideMiddle, oldColumn);
    painter.drawText(QPoint(x, y + ascent), oldName);
    x += oldColumn;
    painter.setPen(selected ? text : palette().color(group, QPalette::PlaceholderText));
    painter.drawText(QPoint(x, y + ascent), Arrow);
    x += ArrowWidth();
    painter.setPen(newInk);
    painter.drawText(QPoint(x, y + ascent), Display(row.newName));
}

void PreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // The view's font, in which the columns were measured; a theme may give the viewport
    // another.
    painter.setFont(font());
    if (LineCount() == 0) {
        PaintEmptyText(painter);
        return;
    }
    const int height = RowHeight();
    const auto first = static_cast<std::size_t>(FirstVisibleRow());
    // One row more than fits whole, for the one cut off at the bottom edge, and no rows at all if
    // the top row lies past the end.
    const std::size_t count = std::min(LineCount() - std::min(first, LineCount()),
                                       static_cast<std::size_t>(VisibleRowCount() + 1));
    // Without a selection the range runs from -1 to -2, which no index can lie in.
    const int selFirst = HasSelection() ? std::min(m_anchor, m_cursor) : -1;
    const int selLast = HasSelection() ? std::max(m_anchor, m_cursor) : -2;
    const int oldBefore = m_oldWidth;
    const int newBefore = m_newWidth;
    const QFontMetrics metrics = fontMetrics();
    m_content->ReadRows(first, count, [&](std::size_t index, const PreviewRow& row) {
        const int at = static_cast<int>(index);
        PaintRow(painter, row, static_cast<int>(index - first) * height, at >= selFirst && at <= selLast);
        // Widened only after the row is painted, so rows further down may already be drawn with
        // wider columns than those above. The queued repaint brings them into line.
        m_oldWidth = std::max(m_oldWidth, metrics.horizontalAdvance(Display(row.oldName)));
        m_newWidth = std::max(m_newWidth, metrics.horizontalAdvance(Display(row.newName)));
    });
    if (m_oldWidth != oldBefore || m_newWidth != newBefore) {
        // A scroll bar that appears now would resize the viewport in the middle of its
        // own paint; the wider columns are drawn next time.
        QMetaObject::invokeMethod(
            this,
            [this] {
                UpdateScrollBars();
                viewport()->update();
            },
            Qt::QueuedConnection);
    }
}

void PreviewView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The vertical range follows from the viewport's height, the horizontal one and the cap on the
    // old names from its width.
    UpdateScrollBars();
}

bool PreviewView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Not RowAt, which would clamp to the last row: over the blank space below the rows the
        // tooltip has to go away.
        const int row = verticalScrollBar()->value() + help->pos().y() / RowHeight();
        if (row >= 0 && static_cast<std::size_t>(row) < LineCount())
            QToolTip::showText(help->globalPos(), RowDescription(static_cast<std::size_t>(row)), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Both ends belong to the range, and first must not be above last. A last past the end is cut to
// the last row. Line breaks stand between names, with none after the last. Each row in the range
// is read from the content again, so the cost grows with the selection, not with the rows in
// sight.
QString PreviewView::JoinedNewNames(std::size_t first, std::size_t last) const
{
    std::string joined;
    if (m_content && first < LineCount())
        m_content->ReadRows(first, std::min(last, LineCount() - 1) - first + 1,
                            [&](std::size_t index, const PreviewRow& row) {
                                if (index > first)
                                    joined += '\n';
                                joined += row.newName;
                            });
    return Display(joined);
}

QString PreviewView::PlainText() const
{
    // Tested first because LineCount() - 1 would wrap around to a huge number with no rows.
    return LineCount() == 0 ? QString() : JoinedNewNames(0, LineCount() - 1);
}

QString PreviewView::SelectedText() const
{
    if (!HasSelection() || LineCount() == 0)
        return {};
    // The cursor may lie above the anchor: anchor 7 and cursor 3 give rows 3 to 7.
    return JoinedNewNames(static_cast<std::size_t>(std::min(m_anchor, m_cursor)),
                          static_cast<std::size_t>(std::max(m_anchor, m_cursor)));
}

void PreviewView::SelectAllLines()
{
    if (LineCount() == 0)
        return;
    // Sets both ends directly, so unlike MoveCursorTo it does not scroll to the last row.
    m_anchor = 0;
    m_cursor = static_cast<int>(LineCount()) - 1;
    viewport()->update();
}

void PreviewView::CopySelection() const
{
    // Without a selection the clipboard keeps what it holds.
    if (HasSelection())
        QApplication::clipboard()->setText(SelectedText());
}

// Takes any row number and clamps it, so callers can step past either end: with 20 rows, 18 + 10
// becomes 19. When extending, the anchor stays and only the cursor moves, so the selection can
// turn around it; otherwise both land on the row, which selects it alone.
void PreviewView::MoveCursorTo(int row, bool extend)
{
    if (LineCount() == 0)
        return;
    row = std::clamp(row, 0, static_cast<int>(LineCount()) - 1);
    if (!extend || m_anchor < 0)
        m_anchor = row;
    m_cursor = row;
    EnsureRowVisible(row);
    viewport()->update();
    TellCurrentRow(this, row);
}

// Scrolls no further than needed. With 10 rows visible from row 0, row 12 sets the bar to 3, so
// that rows 3 to 12 show.
void PreviewView::EnsureRowVisible(int row)
{
    QScrollBar* bar = verticalScrollBar();
    if (row < bar->value())
        bar->setValue(row);
    else if (row >= bar->value() + VisibleRowCount())
        bar->setValue(row - VisibleRowCount() + 1);
}

void PreviewView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && LineCount() > 0)
        MoveCursorTo(RowAt(event->position().toPoint().y()), event->modifiers() & Qt::ShiftModifier);
    QAbstractScrollArea::mousePressEvent(event);
}

void PreviewView::mouseMoveEvent(QMouseEvent* event)
{
    // The press has set the anchor, so dragging extends from there.
    if ((event->buttons() & Qt::LeftButton) && LineCount() > 0)
        MoveCursorTo(RowAt(event->position().toPoint().y()), true);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void PreviewView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // With no cursor yet, keys start from the top row in sight: Up and Down first select that row
    // itself, the page keys count from it.
    const int current = m_cursor < 0 ? verticalScrollBar()->value() : m_cursor;
    switch (event->key()) {
    case Qt::Key_Up:
        MoveCursorTo(m_cursor < 0 ? current : current - 1, extend);
        return;
    case Qt::Key_Down:
        MoveCursorTo(m_cursor < 0 ? current : current + 1, extend);
        return;
    case Qt::Key_PageUp:
        MoveCursorTo(current - VisibleRowCount(), extend);
        return;
    case Qt::Key_PageDown:
        MoveCursorTo(current + VisibleRowCount(), extend);
        return;
    case Qt::Key_Home:
        // Without Ctrl, Home and End only scroll sideways and leave the selection alone.
        if (event->modifiers() & Qt::ControlModifier)
            MoveCursorTo(0, extend);
        else
            horizontalScrollBar()->setValue(0);
        return;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            MoveCursorTo(static_cast<int>(LineCount()) - 1, extend);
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
    all->setEnabled(LineCount() > 0);
    // exec runs an event loop of its own, so the rows can change while the menu is open. The two
    // actions therefore test for a selection or rows again when chosen.
    menu.exec(event->globalPos());
}

void PreviewView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    if (m_cursor >= 0)
        TellCurrentRow(this, m_cursor);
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
        // The kept widths are pixels of the old font, so they are dropped and measured anew. The
        // row height changes with the font as well, and with it the vertical range.
        MeasureRowsInSight(true);
        UpdateScrollBars();
    }
}

}  // namespace korvel
