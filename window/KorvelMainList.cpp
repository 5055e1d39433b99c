#include "window/UndoOffer.h"
#include "window/KorvelMain.h"

#include "filelist/FileList.h"
#include "platform/Shell.h"
#include "window/ActionBinding.h"
#include "window/BusyCursor.h"
#include "window/ButtonImages.h"
#include "window/FileListModel.h"
#include "window/FileListView.h"
#include "window/FolderTreeModel.h"
#include "window/MessageText.h"
#include "window/PreviewChecks.h"
#include "window/PreviewRows.h"
#include "window/PreviewView.h"
#include "window/PropertiesWindow.h"
#include "window/RecordingDateFeed.h"
#include "window/TaskDialog.h"
#include "window/WorkOffWindowThread.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>

namespace korvel {

namespace {

QItemSelection SelectionOfRows(const QAbstractItemModel& model, const std::vector<bool>& selected)
{
    QItemSelection selection;
    const int lastColumn = model.columnCount() - 1;
    const int count = static_cast<int>(selected.size());
    for (int row = 0; row < count;) {
        if (!selected[static_cast<std::size_t>(row)]) {
            ++row;
            continue;
        }
        int last = row;
        while (last + 1 < count && selected[static_cast<std::size_t>(last + 1)])
            ++last;
        selection.select(model.index(row, 0), model.index(last, lastColumn));
        row = last + 1;
    }
    return selection;
}

// The fills' reading and sorting share the file-type cache and the collator, which
// serve one thread at a time: a fill started while another one's work runs waits here
// for it.
std::mutex& FillWork()
{
    static std::mutex work;
    return work;
}

std::string WithDelimiter(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

}  // namespace

// ---- Rows, sort and status line ------------------------------------------------------

struct TfrmKorvelMain::ReadRows {
    std::vector<FileEntry> rows;
    RowNameIndex names;
};


int TfrmKorvelMain::RowCount() const
{
    return m_listModel->rowCount();
}

// The folder is read and sorted off the window's thread, while the window goes on
// painting and holds back the user's input until the list is there (see
// WorkOffWindowThread). A fill that starts meanwhile (a timer, the focus coming back)
// is the newer one: its list is shown, and the fill it interrupted shows nothing.
void TfrmKorvelMain::FillList(const std::string& filterText, bool withFolders)
{
    // While a batch or an undo renames, the folder holds temporary names, and a batch
    // renames the rows of the list as they stand; the run refills the list itself when
    // it has ended.
    if (RunUnderWay() || ListHeld())
        return;
    // A long list's sort reads the rows off the window's thread; the fill comes after it.
    if (m_sorting) {
        m_fillAfterSort = PendingFill{filterText, withFolders};
        return;
    }
    BusyCursor busy;
    const std::uint64_t fill = ++m_fillGeneration;
    m_state.currentFolder = WithDelimiter(m_state.currentFolder.empty() ? std::string("/") : m_state.currentFolder);
    // The folder being read is named while it is read.
    lblPfad->setText(QString::fromUtf8(m_state.currentFolder));
    lblStatusElemente->setText(QStringLiteral("Liste wird gelesen …"));
    lblStatusElementeAusgewaehlt->clear();
    ReadTreeNodeOfFolderShownAgain();
    // The old rows go with the worker: freeing a million of them takes a while too.
    std::vector<FileEntry> oldRows = m_listModel->TakeRows();
    // The names of the new list may stand for other files than the old one's.
    m_recordingDates->NewList(m_state.currentFolder);
    ShowDateSourceInfo();
    // Events that are already waiting run once, while the list is empty.
    QCoreApplication::processEvents();
    if (fill != m_fillGeneration)
        return;
    ReadRows read = ReadRowsOffWindowThread(filterText, withFolders, std::move(oldRows));
    if (fill != m_fillGeneration)
        return;
    m_listModel->SetRows(std::move(read.rows), std::move(read.names));
    m_recordingOrderStale = false;
    m_previewChecks->IndexFolder(m_state.currentFolder);
    SetCaptionsFor(m_state.sortColumn, m_state.sortAscending);
    UpdateStatusLine();
    ReadRecordingDatesOfWholeList();
    lblPfad->setText(QString::fromUtf8(m_state.currentFolder));
    // The input held back meanwhile comes next, before the window is idle again.
    UpdateListCommands();
}

// The rows of currentFolder in the list's order and the index of their names; the old
// rows are freed on the way.
TfrmKorvelMain::ReadRows TfrmKorvelMain::ReadRowsOffWindowThread(const std::string& filterText, bool withFolders,
                                                                 std::vector<FileEntry> oldRows)
{
    // A fill that starts while this one waits runs in its event loop and ends before it,
    // so each puts back the count it found, also when the work fails.
    const QScopedValueRollback waiting(m_fillsWaiting, m_fillsWaiting + 1);
    return WorkOffWindowThread([reader = m_folderReader, folder = m_state.currentFolder, filter = filterText,
                                withFolders, column = EffectiveSortColumn(m_state.sortColumn),
                                ascending = m_state.sortAscending, shift = RecordingShiftSeconds(),
                                oldRows = std::move(oldRows)]() mutable {
        const std::lock_guard<std::mutex> one(FillWork());
        std::vector<FileEntry>().swap(oldRows);
        ReadRows read;
        read.rows = reader(folder, filter, withFolders);
        korvel::SortRows(read.rows, column, ascending, shift);
        read.names = RowNameIndex::Of(read.rows);
        return read;
    });
}

// Renamed, made or removed sub-folders stand in the tree as they are now.
void TfrmKorvelMain::ReadTreeNodeOfFolderShownAgain()
{
    const QModelIndex node = XTree->currentIndex();
    if (node.isValid() && WithDelimiter(m_treeModel->PathOf(node)) == m_state.currentFolder)
        m_treeModel->ReadAgain(node);
}

void TfrmKorvelMain::FillListWithFilter()
{
    FillList(editFilterMaske->text().toStdString(), m_state.showFolders);
}

void TfrmKorvelMain::UpdateStatusLine()
{
    lblStatusElemente->setText(QString::fromUtf8(ElementCountText(static_cast<std::size_t>(RowCount()))));
    lblStatusElementeAusgewaehlt->setText(
        QString::fromUtf8(SelectedCountText(static_cast<std::size_t>(m_selectedCount))));
}

void TfrmKorvelMain::SetCaptionsFor(int column, bool ascending)
{
    m_listModel->SetCaptions(SortCaptions(FileListModel::PlainCaptions(), column, ascending));
}

// A list this long finds its order off the window's thread: the collation keys of a
// hundred thousand names take longer than the window may stand still.
constexpr int OffThreadSortRows = 5000;

std::vector<std::uint32_t> TfrmKorvelMain::SortOrderOfList(int column, bool ascending)
{
    column = EffectiveSortColumn(column);
    const std::vector<FileEntry>& rows = m_listModel->Rows();
    if (RowCount() < OffThreadSortRows)
        return korvel::SortOrder(rows, column, ascending, RecordingShiftSeconds());
    // The worker reads the rows where they stand, so nothing may change them meanwhile:
    // dates that arrive wait for the hold to end, a fill asked for waits until the order
    // is in place, and so does another sort.
    const QScopedValueRollback sorting(m_sorting, true);
    const RecordingDateFeed::Held datesHeld(*m_recordingDates);
    return WorkOffWindowThread([&rows, column, ascending, shift = RecordingShiftSeconds()] {
        const std::lock_guard<std::mutex> one(FillWork());
        return korvel::SortOrder(rows, column, ascending, shift);
    });
}

void TfrmKorvelMain::SortList(int column, bool ascending)
{
    if (m_sorting) {
        m_sortAgain = true;
        return;
    }
    ApplyListOrder(SortOrderOfList(column, ascending));
    m_recordingOrderStale = false;
    SetCaptionsFor(column, ascending);
    UpdateStatusLine();
    // A fill sorts the rows it reads, so it serves a sort asked for as well.
    const bool sortAgain = std::exchange(m_sortAgain, false);
    if (std::optional<PendingFill> fill = std::exchange(m_fillAfterSort, std::nullopt))
        FillList(fill->filterText, fill->withFolders);
    else if (sortAgain)
        SortList(m_state.sortColumn, m_state.sortAscending);
}

// Every row keeps its selected mark across the sort, and the focused row stays focused:
// the row that comes to stand at a place is the one the order names for it.
void TfrmKorvelMain::ApplyListOrder(std::vector<std::uint32_t> order)
{
    const int rowCount = RowCount();
    const bool allSelected = m_selectedCount > 0 && m_selectedCount == rowCount;
    std::vector<bool> wasSelected;
    if (!allSelected && m_selectedCount > 0) {
        wasSelected.resize(static_cast<std::size_t>(rowCount));
        const SelectedRowRuns runs = SelectedRuns();
        for (const SelectedRowRuns::Run& run : runs.Runs())
            for (int row = run.first; row <= run.last; ++row)
                wasSelected[static_cast<std::size_t>(row)] = true;
    }
    const QModelIndex current = XFiles->currentIndex();
    int currentPlace = -1;
    std::vector<bool> selected(wasSelected.empty() ? 0 : order.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        if (current.isValid() && static_cast<int>(order[place]) == current.row())
            currentPlace = static_cast<int>(place);
        if (!wasSelected.empty())
            selected[place] = wasSelected[order[place]];
    }
    const int scrollPosition = XFiles->verticalScrollBar()->value();

    m_listModel->ApplyOrder(std::move(order));

    if (currentPlace >= 0)
        XFiles->selectionModel()->setCurrentIndex(m_listModel->index(currentPlace, 0), QItemSelectionModel::NoUpdate);
    if (allSelected)
        XFiles->selectAll();
    else if (!selected.empty())
        XFiles->selectionModel()->select(SelectionOfRows(*m_listModel, selected), QItemSelectionModel::Select);
    XFiles->verticalScrollBar()->setValue(scrollPosition);
}

void TfrmKorvelMain::XFilesColumnClick(int column)
{
    if (ListHeld())
        return;  // a batch works on the rows in this order
    if (column == m_state.sortColumn) {
        m_state.sortAscending = !m_state.sortAscending;
    } else {
        m_state.sortColumn = column;
        m_state.sortAscending = true;
    }
    SortList(m_state.sortColumn, m_state.sortAscending);
}

// ---- Selection -----------------------------------------------------------------------

SelectedRowRuns TfrmKorvelMain::SelectedRuns() const
{
    return SelectedRowRuns(XFiles->selectionModel()->selection(), RowCount());
}

int TfrmKorvelMain::CountSelectedRows() const
{
    return static_cast<int>(SelectedRuns().Count());
}

std::vector<int> TfrmKorvelMain::SelectedRowIndexes() const
{
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(m_selectedCount));
    const SelectedRowRuns runs = SelectedRuns();
    for (const SelectedRowRuns::Run& run : runs.Runs())
        for (int row = run.first; row <= run.last; ++row)
            rows.push_back(row);
    return rows;
}

TfrmKorvelMain::SelectedRowList TfrmKorvelMain::SelectedRows() const
{
    SelectedRowList selected;
    const SelectedRowWalk walk = WalkSelectedRows();
    selected.rows.reserve(walk.count);
    // The walk's dates live only until its next row: they are kept in one text, and the
    // rows view it once it is whole.
    std::vector<std::size_t> dateEnds;
    dateEnds.reserve(walk.count);
    for (std::size_t i = 0; i < walk.count; ++i) {
        NameAndDate row = walk.next();
        selected.dateTexts.append(row.dateText);
        dateEnds.push_back(selected.dateTexts.size());
        selected.rows.push_back(row);
    }
    std::size_t begin = 0;
    for (std::size_t i = 0; i < walk.count; ++i) {
        selected.rows[i].dateText = std::string_view(selected.dateTexts).substr(begin, dateEnds[i] - begin);
        begin = dateEnds[i];
    }
    return selected;
}

void TfrmKorvelMain::VisitSelectedRows(const std::function<void(const FileEntry&)>& visit) const
{
    const SelectedRowRuns runs = SelectedRuns();
    for (const SelectedRowRuns::Run& run : runs.Runs())
        for (int row = run.first; row <= run.last; ++row)
            visit(m_listModel->Row(row));
}

TfrmKorvelMain::SelectedRowWalk TfrmKorvelMain::WalkSelectedRows(PreviewMark* mark) const
{
    auto runs = std::make_shared<const SelectedRowRuns>(SelectedRuns());
    SelectedRowWalk walk;
    walk.count = runs->Count();
    if (walk.count == 0)
        return walk;
    walk.next = [runs, read = RowReader(), mark, run = runs->Runs().begin(), row = runs->Runs().front().first]() mutable {
        if (row > run->last)
            row = (++run)->first;
        return read(row++, mark);
    };
    return walk;
}

void TfrmKorvelMain::OnSelectionChanged()
{
    m_selectedCount = CountSelectedRows();
}

void TfrmKorvelMain::XFilesSelectItem()
{
    ShowRunOutcome({});
    OnSelectionChanged();
    UpdateStatusLine();
    FollowSelectionInPreview();
    AskForRecordingDatesSoon();
}

// The preview shows what Umbenennen would do with the selection, however the selection
// changed: by mouse, keyboard, right click, sort or fill. The names are composed once
// per turn of the event loop, after every change that turn brought, so Shift+Down held
// over 100,000 rows composes once per batch of keys the window system delivers, not
// once per row.
void TfrmKorvelMain::FollowSelectionInPreview()
{
    if (m_previewPending)
        return;
    m_previewPending = true;
    QMetaObject::invokeMethod(this, &TfrmKorvelMain::ShowPreviewOfSelection, Qt::QueuedConnection);
}

void TfrmKorvelMain::ShowPreviewOfSelection()
{
    if (!m_previewPending)
        return;  // a refresh since the change has shown it already
    if (m_selectedCount == 0) {
        m_previewPending = false;
        ClearPreview();
        return;
    }
    ComposePreview(false);
}

void TfrmKorvelMain::XFilesClick()
{
    RefreshPreview();
}

void TfrmKorvelMain::XFilesKeyPress()
{
    OpenRow(OpenBy::Enter);
}

void TfrmKorvelMain::XFilesDblClick()
{
    if (m_selectedCount > 0)
        OpenRow(OpenBy::DoubleClick);
}

void TfrmKorvelMain::actAlleAuswaehlenExecute()
{
    {
        BusyCursor busy;
        XFiles->setFocus();
        XFiles->selectAll();
    }
    RefreshPreview();
}

void TfrmKorvelMain::popXFilesPopup()
{
    popXFilesItemEigenschaften->setEnabled(m_selectedCount > 0);
}

// ---- Folder tree and folder changes ----------------------------------------------------

QModelIndex TfrmKorvelMain::TreeIndexOf(const std::string& path) const
{
    return m_treeModel->IndexOf(path);
}

bool TfrmKorvelMain::SetTreePath(const std::string& path)
{
    // Persistent: the change handling fills the list and lets events run, and the tree's
    // model may then rearrange its nodes.
    const QPersistentModelIndex index = TreeIndexOf(path);
    if (!index.isValid())
        return false;
    XTree->setCurrentIndex(index);
    XTree->scrollTo(index);
    return true;
}

std::string TfrmKorvelMain::TreePath() const
{
    const QModelIndex index = XTree->currentIndex();
    if (!index.isValid())
        return {};
    return m_treeModel->PathOf(index);
}

void TfrmKorvelMain::OnTreeCurrentChanged()
{
    // The tree model drops a node whose folder a late directory listing no longer
    // holds, and the selection then moves to a neighbour by itself. That is not a
    // choice of the user's: the tree goes back to the folder shown once the model is
    // done, and the folder shown stays. Nor does the folder change while a batch runs.
    if (m_treeRowsRemoving || RunUnderWay()) {
        QMetaObject::invokeMethod(this, &TfrmKorvelMain::MarkCurrentFolderInTree, Qt::QueuedConnection);
        return;
    }
    XTreeChange();
}

void TfrmKorvelMain::MarkCurrentFolderInTree()
{
    const QSignalBlocker blocker(XTree->selectionModel());
    const QModelIndex index = TreeIndexOf(m_state.currentFolder);
    if (index.isValid())
        XTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        XTree->selectionModel()->clear();
    XTree->viewport()->update();
}

void TfrmKorvelMain::XTreeChange()
{
    ChangeFolderFromTree(TreePath());
}

void TfrmKorvelMain::ChangeFolderFromTree(const std::string& treePath)
{
    // What Zurücknehmen offers belongs to the folder shown: the newest batch of the
    // history for it, looked for anew.
    actZuruecknehmen->setEnabled(false);
    m_undoRecord.clear();
    const std::string folder = WithDelimiter(treePath);
    if (FolderExists(folder) && folder != m_state.currentFolder) {
        m_state.currentFolder = folder;
        FillList("*", m_state.showFolders);
        editFilterMaske->clear();
        RefreshPreview();
    } else {
        PointTreeBackAtCurrentFolder();
        XTree->collapse(XTree->currentIndex());
        XFiles->setFocus();
    }
    ClearPreview();
    RefreshPreview();
    LookForUndoOffer();
}

void TfrmKorvelMain::PointTreeBackAtCurrentFolder()
{
    if (SetTreePath(m_state.currentFolder))
        return;
    // A folder the tree cannot show (it has gone) keeps the list; the tree then marks no node, so that any node clicked changes folder.
    const QSignalBlocker blocker(XTree->selectionModel());
    XTree->selectionModel()->clear();
    XTree->viewport()->update();
}

void TfrmKorvelMain::OpenRow(OpenBy by)
{
    if (m_selectedCount == 0)
        return;
    const SelectedRowRuns runs = SelectedRuns();
    if (runs.empty())
        return;
    const std::string name = m_listModel->Row(runs.ListRow(0)).name;
    if (FolderExists(m_state.currentFolder + name))
        EnterFolderRow(name, by);
    else
        actEigenschaften->trigger();
}

void TfrmKorvelMain::EnterFolderRow(const std::string& name, OpenBy by)
{
    m_state.currentFolder += name;
    // A folder the tree cannot show (gone meanwhile) is entered the way the tree would.
    auto pointTree = [this] {
        if (!SetTreePath(m_state.currentFolder)) {
            PointTreeBackAtCurrentFolder();
            ChangeFolderFromTree(m_state.currentFolder);
        }
    };
    if (by == OpenBy::Enter) {
        pointTree();
        editFilterMaske->clear();
    } else {
        editFilterMaske->clear();
        pointTree();
    }
    FillList("*", true);
}

// ---- Properties and file manager -------------------------------------------------------

void TfrmKorvelMain::actEigenschaftenExecute()
{
    const SelectedRowRuns runs = SelectedRuns();
    if (runs.empty())
        return;
    ShowPropertiesDialog(m_state.currentFolder + m_listModel->Row(runs.ListRow(0)).name);
}

void TfrmKorvelMain::ShowPropertiesDialog(const std::string& path)
{
    if (m_propertiesHandler) {
        m_propertiesHandler(path);
        return;
    }
    if (!ShowItemPropertiesInFileManager(path))
        ShowOwnPropertiesWindow(path);
}

void TfrmKorvelMain::ShowOwnPropertiesWindow(const std::string& path)
{
    auto* window = new PropertiesWindow(path, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void TfrmKorvelMain::sbPfadClick()
{
    if (!FolderExists(m_state.currentFolder))
        return;
    const ShellResult result = m_launcher({FileManagerCommand, m_state.currentFolder});
    if (!result.ok())
        ShowLaunchError(QStringLiteral("Der Dateimanager konnte nicht gestartet werden."), result);
}

void TfrmKorvelMain::ShowLaunchError(const QString& what, const ShellResult& result)
{
    TaskDialog::Show(this, TaskDialog::Refusal(QStringLiteral("%1\r\rBefehl: %2\rFehlercode: %3 (%4)")
                                                   .arg(what, ForDisplay(result.command))
                                                   .arg(result.errorCode)
                                                   .arg(QString::fromStdString(SystemErrorText(result.errorCode)))));
}

// ---- Filter and folder toggle ----------------------------------------------------------

void TfrmKorvelMain::editFilterMaskeButtonClick()
{
    FillListWithFilter();
    RefreshPreview();
}

void TfrmKorvelMain::editFilterMaskeKeyPress()
{
    editFilterMaskeButtonClick();
}

void TfrmKorvelMain::editFilterMaskeChange()
{
    if (editFilterMaske->text().isEmpty())
        editFilterMaskeButtonClick();
}

void TfrmKorvelMain::sbFilterMaskeLoeschenClick()
{
    editFilterMaske->clear();
    editFilterMaske->setFocus();
}

void TfrmKorvelMain::actOrdnerEinAusExecute()
{
    m_state.showFolders = !m_state.showFolders;
    FillListWithFilter();
    SetFolderToggleLook(m_state.showFolders);
}

void TfrmKorvelMain::SetFolderToggleLook(bool shown)
{
    const QString caption = shown ? QStringLiteral("Ordner ausblenden") : QStringLiteral("Ordner anzeigen");
    const int image = shown ? ImageFoldersShown : ImageFoldersHidden;
    actOrdnerEinAus->setText(caption);
    SetActionHint(actOrdnerEinAus, caption);
    actOrdnerEinAus->setProperty(ImageIndexProperty, image);
    actOrdnerEinAus->setIcon(m_imageListBtn[static_cast<std::size_t>(image)]);
}

// ---- Wiring ----------------------------------------------------------------------------

void TfrmKorvelMain::ConnectListHandlers()
{
    connect(XFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmKorvelMain::XFilesSelectItem);
    // The preview's rows are the list's: they go before the list's rows change, and a
    // check that reads them ends first.
    connect(m_listModel, &QAbstractItemModel::modelAboutToBeReset, this, &TfrmKorvelMain::ClearPreview);
    // A reset drops the selection without a selection event; every fill and sort is one.
    connect(m_listModel, &QAbstractItemModel::modelReset, this, [this] {
        if (std::exchange(m_selectedCount, 0) > 0)
            FollowSelectionInPreview();
    });
    connect(XFiles, &FileListView::clickedAnywhere, this, &TfrmKorvelMain::XFilesClick);
    connect(XFiles, &FileListView::doubleClickedAnywhere, this, &TfrmKorvelMain::XFilesDblClick);
    connect(XFiles, &FileListView::enterPressed, this, &TfrmKorvelMain::XFilesKeyPress);
    connect(XFiles->header(), &QHeaderView::sectionClicked, this, &TfrmKorvelMain::XFilesColumnClick);
    connect(popXFiles, &QMenu::aboutToShow, this, &TfrmKorvelMain::popXFilesPopup);
    connect(XFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        popXFiles->popup(XFiles->viewport()->mapToGlobal(position));
    });
    connect(XTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmKorvelMain::OnTreeCurrentChanged);

    connect(sbPfad, &QToolButton::clicked, this, &TfrmKorvelMain::sbPfadClick);
    connect(editFilterMaskeButton, &QAction::triggered, this, &TfrmKorvelMain::editFilterMaskeButtonClick);
    connect(editFilterMaske, &QLineEdit::textChanged, this, &TfrmKorvelMain::editFilterMaskeChange);
}

void TfrmKorvelMain::ConnectHandlers()
{
    ConnectListHandlers();
    ConnectPanelHandlers();
}

}  // namespace korvel
