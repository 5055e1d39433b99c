#include "window/KorvelMain.h"

#include "platform/CommandLine.h"
#include "platform/Shell.h"
#include "platform/VersionInfo.h"
#include "settings/StoredValues.h"
#include "window/PanelSplitter.h"
#include "window/FileListModel.h"
#include "window/FileListView.h"
#include "window/KorvelInfo.h"
#include "window/ListColumns.h"
#include "window/LongRun.h"
#include "window/RecordingShiftEdit.h"
#include "window/TaskDialog.h"
#include "window/TreeNodeFollower.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTimer>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <unordered_set>

namespace korvel {

namespace {

// The root of the file system, where the program starts when even the home folder is
// missing.
const std::string DriveRoot = "/";

enum StoredWindowState : std::int32_t {
    StoredNormal = 0,
    StoredMinimized = 1,
    StoredMaximized = 2,
    StoredFullScreen = 3,
};

constexpr Qt::WindowStates SizeStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

Qt::WindowStates WindowStatesOf(std::int32_t stored)
{
    switch (stored) {
    case StoredMinimized:
        return Qt::WindowMinimized;
    case StoredMaximized:
        return Qt::WindowMaximized;
    case StoredFullScreen:
        return Qt::WindowFullScreen;
    default:
        return Qt::WindowNoState;
    }
}

std::int32_t StoredStateOf(Qt::WindowStates states)
{
    if (states & Qt::WindowFullScreen)
        return StoredFullScreen;
    if (states & Qt::WindowMaximized)
        return StoredMaximized;
    return StoredNormal;
}

// Without stored widths the columns fit their contents in the list's font.
StoredSettings WithFittedColumns(StoredSettings defaults, const QTreeView& list)
{
    const ColumnWidthList widths = FittedColumnWidths(list);
    defaults.spalteName = widths[ColumnName];
    defaults.spalteGroesse = widths[ColumnSize];
    defaults.spalteTyp = widths[ColumnType];
    defaults.spalteAenderungsdatum = widths[ColumnDate];
    defaults.spalteAufnahmedatum = widths[ColumnRecordingDate];
    return defaults;
}

}  // namespace

void TfrmKorvelMain::SetCommandLineArguments(std::vector<std::string> arguments)
{
    m_commandLineArguments = std::move(arguments);
}

void TfrmKorvelMain::FormCreate()
{
    m_state.legalNotice = GetVersionString("LegalCopyright");
    m_state.productName = GetVersionString("ProductName");
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TfrmKorvelMain::OnFocusWindowChanged);
}

void TfrmKorvelMain::CreateInfoWindow()
{
    frmInfo = new TfrmInfo(this);
    frmInfo->setLegalNotice(QString::fromStdString(m_state.legalNotice));
}

// ---- Showing --------------------------------------------------------------------------

void TfrmKorvelMain::setVisible(bool visible)
{
    const bool firstShowing = visible && !m_started;
    if (firstShowing) {
        m_started = true;
        FormShow();
    }
    QWidget::setVisible(visible);
    if (firstShowing)
        AfterFirstShowing();
}

// The help pages are found beside the executable at every call of OpenHelp, and the
// list's icons follow the screen's DPI through Qt's scaling; neither needs a step here.
void TfrmKorvelMain::FormShow()
{
    QCoreApplication::setApplicationName(QString::fromStdString(m_state.productName));
    // Before the tree or the list reads any folder, so that both show the result.
    RecoverInterruptedRuns();
    m_state.commandLineNames.clear();
    m_state.undoJournal.Clear();
    ChooseStartFolder();
    actZuruecknehmen->setEnabled(false);
    ApplyStoredSettings();
    setWindowTitle(QString::fromStdString(m_state.productName + " " + GetFileVersionText(2)));
    SetFolderToggleLook(m_state.showFolders);
    sbtnStatusOrdnerEinAus->setText(QString());
}

void TfrmKorvelMain::AfterFirstShowing()
{
    FollowScreen();
    // Scrolled before the window was laid out, the tree may not show its node yet.
    XTree->scrollTo(XTree->currentIndex());
    if (const QWindow* handle = windowHandle()) {
        connect(handle, &QWindow::xChanged, this, &TfrmKorvelMain::NoteNormalFramePosition);
        connect(handle, &QWindow::yChanged, this, &TfrmKorvelMain::NoteNormalFramePosition);
    }
    // Windows gives a newly shown main window the focus; X11 without a window manager
    // does not, and the list is first read when the window has it.
    if (!(windowState() & Qt::WindowMinimized))
        activateWindow();
}

void TfrmKorvelMain::ChooseStartFolder()
{
    // Where the program would start at the root of its drive, a user's natural start is
    // the home folder, not the system's folders. A window pointed at a folder before it
    // is first shown starts there instead (the tests do this); the program never does.
    const std::string home = HomeFolder();
    if (m_state.currentFolder.empty())
        m_state.currentFolder = home;
    if (!m_commandLineArguments.empty()) {
        for (const std::string& argument : m_commandLineArguments)
            m_state.commandLineNames.push_back(ArgumentFileName(argument));
        const std::string folder = ArgumentFolder(m_commandLineArguments.front());
        if (!folder.empty() && FolderExists(folder))
            m_state.currentFolder = folder;
    }
    // The tree's change handling keeps currentFolder in step with the tree.
    if (!SetTreePath(m_state.currentFolder) && !SetTreePath(home))
        SetTreePath(DriveRoot);
    KeepStartNodeInView();
}

void TfrmKorvelMain::KeepStartNodeInView()
{
    if (XTree->currentIndex().isValid())
        new TreeNodeFollower(XTree, this);
}

void TfrmKorvelMain::ApplyStoredSettings()
{
    // The minimum size first: the defaults of a first start and the bounds depend on it.
    FitMinimumSizeToScreen();
    const StoredSettings stored = ReadStoredSettings(WithFittedColumns(FirstStartSettings(), *XFiles));
    m_columnFiller->SetOwnWidth(ColumnName, stored.spalteName);
    m_columnFiller->SetOwnWidth(ColumnSize, stored.spalteGroesse);
    m_columnFiller->SetOwnWidth(ColumnType, stored.spalteTyp);
    m_columnFiller->SetOwnWidth(ColumnDate, stored.spalteAenderungsdatum);
    m_columnFiller->SetOwnWidth(ColumnRecordingDate, stored.spalteAufnahmedatum);
    m_state.sortColumn = stored.sortSpalte;
    m_state.sortAscending = stored.sortRichtung;
    m_state.showFolders = stored.ordnerAnzeigen;
    m_state.dateFormatChoice = stored.datumsFormat;
    // The date format list holds its four entries from the window's construction on.
    cbDatumsFormat->setCurrentIndex(m_state.dateFormatChoice);
    m_state.recordingShiftMinutes = stored.zeitverschiebung;
    pnlZeitverschiebung->SetMinutes(m_state.recordingShiftMinutes);
    m_state.dateSourceChoice = stored.datumsQuelle;
    // The recording date's column is sorted by only while it is shown.
    if (m_state.sortColumn == ColumnRecordingDate && !RecordingDatesChosen())
        m_state.sortColumn = ColumnDate;
    cbDatumsQuelle->setCurrentIndex(m_state.dateSourceChoice);
    ShowRecordingDateControls();
    ShowDateSourceInfo();
    ApplyStoredGeometry(stored.left, stored.top, stored.width, stored.height, stored.windowState,
                        stored.splitter);
    SplitterRechts->SetPanelWidth(stored.splitterRechts);
}

void TfrmKorvelMain::ApplyStoredGeometry(int left, int top, int width, int height, int windowState,
                                         int splitter)
{
    // Bounds first and in the normal state, so that they become the normal-state
    // bounds behind a maximized window. The minimum size raises a smaller size. Moved
    // before it is created, the window's position is taken as its frame's.
    const QRect bounds = ReachableNormalBounds(QRect(left, top, width, height));
    move(bounds.topLeft());
    resize(bounds.size());
    m_normalFramePosition = bounds.topLeft();
    setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    setWindowState(WindowStatesOf(windowState));
    // The splitter sits at the window's left edge, so its position is the tree's width.
    const QList<int> sizes = Splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    Splitter->setSizes({splitter, std::max(total - splitter, 0)});
}

// ---- Activation -----------------------------------------------------------------------

TfrmKorvelMain::ProgramForm TfrmKorvelMain::FormOf(const QWindow* window) const
{
    if (window == nullptr)
        return ProgramForm::None;
    if (window == windowHandle())
        return ProgramForm::Main;
    if (frmInfo && window == frmInfo->windowHandle())
        return ProgramForm::Info;
    return ProgramForm::None;
}

// Only the program's own forms count: message boxes stand for the system's dialogs,
// and neither they, popup menus nor another program taking the focus change which form
// was active last. So the list is read again only when the focus comes back from the
// information window, or reaches the main window for the first time.
void TfrmKorvelMain::OnFocusWindowChanged(QWindow* focused)
{
    const ProgramForm form = FormOf(focused);
    if (form == ProgramForm::None)
        return;
    const bool activated = form == ProgramForm::Main && m_activeForm != ProgramForm::Main;
    m_activeForm = form;
    if (activated)
        FormActivate();
}

void TfrmKorvelMain::FormActivate()
{
    // No refill and no tree node opened in the middle of a batch: both would show
    // temporary names.
    if (RunUnderWay())
        return;
    FillListWithFilter();
    XTree->expand(XTree->currentIndex());
    if (!m_state.commandLineNames.empty()) {
        SelectRowsNamed(m_state.commandLineNames);
        m_state.commandLineNames.clear();
    }
}

void TfrmKorvelMain::SelectRowsNamed(const std::vector<std::string>& names)
{
    // Names compare byte for byte: same characters, same case.
    const std::unordered_set<std::string> wanted(names.begin(), names.end());
    const int lastColumn = m_listModel->columnCount() - 1;
    QItemSelection selection;
    const int rows = RowCount();
    for (int row = 0; row < rows; ++row) {
        if (wanted.count(m_listModel->Row(row).name) == 0)
            continue;
        int last = row;
        while (last + 1 < rows && wanted.count(m_listModel->Row(last + 1).name) > 0)
            ++last;
        selection.select(m_listModel->index(row, 0), m_listModel->index(last, lastColumn));
        row = last;
    }
    // The ranges span whole rows already; asked to widen them to rows, Qt would merge
    // each range into all the others, which takes minutes for a large selection.
    if (selection.isEmpty())
        return;
    XFiles->selectionModel()->select(selection, QItemSelectionModel::Select);
    // The first of them in sight, and the keyboard going on from it.
    const QModelIndex first = m_listModel->index(selection.front().top(), 0);
    XFiles->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    XFiles->scrollTo(first, QAbstractItemView::PositionAtCenter);
}

void TfrmKorvelMain::actProgramminfoExecute()
{
    // The main window is inactive while the information window is shown, also where the
    // window system never reports that window as focused (it was closed before the
    // report came, or the desktop gives no focus to a window without a frame).
    m_activeForm = ProgramForm::Info;
    frmInfo->exec();
    // Most desktops give the focus back to the owner of a closed modal window; asking
    // for it makes sure, also where no window manager does. Where the focus never left
    // the main window, no change of it will be reported.
    activateWindow();
    if (QGuiApplication::focusWindow() == windowHandle())
        OnFocusWindowChanged(windowHandle());
}

// ---- Closing --------------------------------------------------------------------------

void TfrmKorvelMain::closeEvent(QCloseEvent* event)
{
    // Closed while a batch or an undo renames: the window waits for it to end, so that
    // every file has its name, and closes then. The progress says so at once.
    if (RunUnderWay()) {
        m_closeWhenRunEnds = true;
        m_longRun->CloseAfterwards();
        event->ignore();
        return;
    }
    FormClose();
    QWidget::closeEvent(event);
}

void TfrmKorvelMain::CloseOnSignal(int signalNumber)
{
    if (m_endingForSignal)
        return;
    m_endingForSignal = true;
    // Written first, so that they are kept also when the walk-back runs out of time.
    WriteSettings();
    TaskDialog::EndAll();
    CloseModalWindows();
    if (RunUnderWay()) {
        m_closeWhenRunEnds = true;
        m_longRun->Control().RequestCancel();
        m_longRun->CloseAfterwards();
        // The renames go on in a worker: ending the process leaves the files as a crash
        // does, every one of them named in the journal that stays.
        QTimer::singleShot(m_signalDeadline, this, [signalNumber] { std::_Exit(128 + signalNumber); });
        return;
    }
    // After the handlers that waited in a message or the information window have
    // returned.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// The information window and the questions wait in event loops of their own; closed,
// their callers go on as if the user had cancelled.
void TfrmKorvelMain::CloseModalWindows()
{
    for (int guard = 0; guard < 16; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

void TfrmKorvelMain::FormClose()
{
    WriteSettings();
    m_state.commandLineNames.clear();
    m_state.undoJournal.Clear();
    // Nothing is left to undo, should the window be shown again.
    actZuruecknehmen->setEnabled(false);
}

void TfrmKorvelMain::WriteSettings()
{
    // The normal-state bounds are taken before a minimized window is put back, which
    // would otherwise show them only once the window system has answered.
    const QRect normal = normalGeometry();
    const QPoint position = NormalFramePosition();
    if (windowState() & Qt::WindowMinimized)
        setWindowState(Qt::WindowNoState);

    StoredSettings values;
    values.windowState = StoredStateOf(windowState());
    values.left = position.x();
    values.top = position.y();
    values.width = normal.width();
    values.height = normal.height();
    values.splitter = Splitter->sizes().value(0);
    values.splitterRechts = SplitterRechts->PanelWidth();
    values.spalteName = m_columnFiller->OwnWidth(ColumnName);
    values.spalteGroesse = m_columnFiller->OwnWidth(ColumnSize);
    values.spalteTyp = m_columnFiller->OwnWidth(ColumnType);
    values.spalteAenderungsdatum = m_columnFiller->OwnWidth(ColumnDate);
    values.spalteAufnahmedatum = m_columnFiller->OwnWidth(ColumnRecordingDate);
    values.sortSpalte = m_state.sortColumn;
    values.sortRichtung = m_state.sortAscending;
    values.ordnerAnzeigen = m_state.showFolders;
    values.datumsFormat = m_state.dateFormatChoice;
    values.datumsQuelle = m_state.dateSourceChoice;
    values.zeitverschiebung = m_state.recordingShiftMinutes;
    // A value that cannot be written is reported on standard error by the store; the
    // window closes all the same.
    WriteStoredSettings(values);
}

// Qt keeps the normal-state size behind a maximized window, but its position only as
// the client area's; the frame's position is what is stored, so it is noted here
// whenever the window moves in the normal state.
void TfrmKorvelMain::NoteNormalFramePosition()
{
    if (isVisible() && !(windowState() & SizeStates))
        m_normalFramePosition = pos();
}

QPoint TfrmKorvelMain::NormalFramePosition() const
{
    return windowState() & SizeStates ? m_normalFramePosition : pos();
}

}  // namespace korvel
