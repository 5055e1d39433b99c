#include "window/ListColumns.h"

#include "platform/FileTypes.h"
#include "window/FileListModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <initializer_list>

namespace korvel {

namespace {

// What the columns usually hold. The type samples are names whose types have the
// longer of the common descriptions; a type text longer still is cut with "…".
constexpr const char* NameSample = "IMG_20230814_101500.jpg";
constexpr std::int64_t SizeSample = 4'294'967'296;  // a 4 GB video
constexpr std::int64_t DateSample = 1'700'000'000;
constexpr std::initializer_list<const char*> TypeSamples = {
    "a.jpg", "a.png", "a.heic", "a.pdf", "a.docx", "a.xlsx", "a.odt", "a.mp4", "a.mov", "a.mp3", "a.m4a", "a.txt",
};
constexpr int DesignNameWidth = 200;
// A type text that long is rare; the column would crowd out the others for it.
constexpr int MostTypeCharacters = 30;

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

int CaptionWidth(const QTreeView& list, int column)
{
    const QHeaderView& header = *list.header();
    const QString caption = Text(FileListModel::PlainCaptions()[static_cast<std::size_t>(column)]) +
                            Text(std::string(ArrowAscending));
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    return header.fontMetrics().horizontalAdvance(caption) + 2 * margin + 4;
}

}  // namespace

ColumnWidthList FittedColumnWidths(const QTreeView& list)
{
    const QFontMetrics metrics = list.fontMetrics();
    // The item's text margins on both sides, the grid line and a little air.
    const int cellMargin = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1) + 6;
    const int icon = list.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &list) + 4;
    auto cell = [&](const QString& text) { return metrics.horizontalAdvance(text) + cellMargin; };

    int type = 0;
    for (const char* sample : TypeSamples)
        type = std::max(type, cell(Text(LookUpFileType(sample, false).typeText)));
    type = std::max(type, cell(Text(LookUpFileType("a", true).typeText)));
    type = std::min(type, metrics.averageCharWidth() * MostTypeCharacters + cellMargin);

    ColumnWidthList widths = {
        std::max(DesignNameWidth, icon + cell(QString::fromLatin1(NameSample))),
        cell(Text(SizeText(SizeSample))),
        type,
        cell(Text(DateText(DateSample))),
        cell(Text(DateText(DateSample))),
    };
    for (int column = 0; column < ColumnCount; ++column)
        widths[static_cast<std::size_t>(column)] =
            std::max(widths[static_cast<std::size_t>(column)], CaptionWidth(list, column));
    return widths;
}

ColumnFiller::ColumnFiller(QTreeView* list, int column)
    : QObject(list), m_list(list), m_viewport(list->viewport()), m_column(column)
{
    for (int other = 0; other < ColumnCount; ++other)
        m_ownWidths[static_cast<std::size_t>(other)] = list->header()->sectionSize(other);
    m_viewport->installEventFilter(this);
    connect(list->header(), &QHeaderView::sectionResized, this, &ColumnFiller::OnSectionResized);
}

void ColumnFiller::SetOwnWidth(int column, int width)
{
    m_ownWidths[static_cast<std::size_t>(column)] = width;
    if (column == m_column) {
        Fill();
        return;
    }
    m_filling = true;
    m_list->header()->resizeSection(column, width);
    m_filling = false;
    Fill();
}

void ColumnFiller::ShowColumn(int column, bool shown)
{
    if (m_list->header()->isSectionHidden(column) == !shown)
        return;
    m_filling = true;
    m_list->header()->setSectionHidden(column, !shown);
    if (shown)
        m_list->header()->resizeSection(column, m_ownWidths[static_cast<std::size_t>(column)]);
    m_filling = false;
    Fill();
}

bool ColumnFiller::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport as it was when the watch began: while the list is being destroyed, its
    // viewport goes first and tells its filters, and the list can no longer be asked.
    if (event->type() == QEvent::Resize && watched == m_viewport)
        Fill();
    return QObject::eventFilter(watched, event);
}

void ColumnFiller::OnSectionResized(int column, int, int newWidth)
{
    // A hidden column reports a width of 0; it keeps its own.
    if (m_filling || m_list->header()->isSectionHidden(column))
        return;
    // The user dragged an edge: that is the column's own width from now on.
    m_ownWidths[static_cast<std::size_t>(column)] = newWidth;
    Fill();
}

void ColumnFiller::Fill()
{
    QHeaderView* header = m_list->header();
    int others = 0;
    for (int column = 0; column < header->count(); ++column)
        if (column != m_column && !header->isSectionHidden(column))
            others += header->sectionSize(column);
    const int width = std::max(m_ownWidths[static_cast<std::size_t>(m_column)], m_list->viewport()->width() - others);
    if (header->sectionSize(m_column) == width)
        return;
    m_filling = true;
    header->resizeSection(m_column, width);
    m_filling = false;
}

}  // namespace korvel
