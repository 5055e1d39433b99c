#pragma once

#include "engine/NameComposition.h"
#include "engine/Recovery.h"
#include "engine/RenameBatch.h"
#include "platform/Shell.h"
#include "filelist/FileList.h"
#include "window/KorvelState.h"
#include "window/RecordingDateFeed.h"
#include "window/SelectedRowRuns.h"

#include <QIcon>
#include <QMargins>
#include <QModelIndex>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;

namespace korvel {

class FileListModel;
class FileListView;
class LongRun;
class ColumnFiller;
class FolderTreeModel;
class HistoryWindow;
class MenuStyle;
class PanelSplitter;
class PositionSpinBox;
class PreviewChecks;
class PreviewRows;
class PreviewView;
class RecordingShiftEdit;
enum class PreviewMark : std::uint8_t;
struct CheckedNames;
struct StoredSettings;
class TfrmInfo;
class TreeLineStyle;
class UndoOffer;
struct OfferedUndo;

// The main window: the folder tree, the file list with its status bar, the rename
// panel with its preview, and every command of the program.
class TfrmKorvelMain : public QWidget {
    Q_OBJECT
public:
    TfrmKorvelMain();
    ~TfrmKorvelMain() override;

    KorvelState& State() { return m_state; }
    const KorvelState& State() const { return m_state; }

    // The list (Parts of the file list).
    void FillList(const std::string& filterText, bool withFolders);
    // FillList with the filter field's text and showFolders, as most callers fill.
    void FillListWithFilter();
    void UpdateStatusLine();
    void SortList(int column, bool ascending);
    void XFilesColumnClick(int column);
    int RowCount() const;
    int SelectedCount() const { return m_selectedCount; }
    // The selected rows in list order, as the preview and the rename batch number them,
    // each with the date of the chosen source; the rows view the dates' texts.
    struct SelectedRowList {
        std::vector<NameAndDate> rows;
        std::string dateTexts;
    };
    SelectedRowList SelectedRows() const;
    // The same rows one at a time, without a list of them. Where marks is given, each
    // row's mark is put there as the row is taken: whether its date is not of the chosen
    // source.
    struct SelectedRowWalk {
        std::size_t count = 0;
        NextSelectedRow next;
    };
    SelectedRowWalk WalkSelectedRows(PreviewMark* mark = nullptr) const;
    // Each selected row in list order as it stands in the list.
    void VisitSelectedRows(const std::function<void(const FileEntry&)>& visit) const;
    std::vector<int> SelectedRowIndexes() const;
    SelectedRowRuns SelectedRuns() const;
    const FileListModel& ListModel() const { return *m_listModel; }

    // The folder tree. Pointing it at a folder selects that folder's node, which runs
    // XTreeChange at once; false when the tree cannot show the path.
    bool SetTreePath(const std::string& path);
    std::string TreePath() const;
    void XTreeChange();

    // Selection and list commands.
    void XFilesSelectItem();
    void XFilesClick();
    void XFilesKeyPress();
    void XFilesDblClick();
    enum class OpenBy { Enter, DoubleClick };
    void OpenRow(OpenBy by);
    void popXFilesPopup();
    void actAlleAuswaehlenExecute();
    void actEigenschaftenExecute();
    void ShowPropertiesDialog(const std::string& path);
    void sbPfadClick();

    // Filter and folder toggle.
    void editFilterMaskeButtonClick();
    void editFilterMaskeKeyPress();
    void editFilterMaskeChange();
    void sbFilterMaskeLoeschenClick();
    void actFilterLoeschenExecute();
    void actOrdnerEinAusExecute();
    void SetFolderToggleLook(bool shown);

    // The rename panel and the preview.
    RenameSettings CurrentRenameSettings() const;
    void RefreshPreview();
    // Ends what the user is still typing into a position field, so that its pair rule
    // runs now; Umbenennen does this before anything else.
    void FinishPendingInput();
    void editMaskeChange();
    void editMaskeEnter();
    void editMaskeButtonClick();
    void sbNumEinfClick();
    void sbOrgNameEinfClick();
    void sbDateiDatumEinfClick();
    void sbNumEntfClick();
    void sbOrgNameEntfClick();
    void sbDateiDatumEntfClick();
    void editDateiendungChange();
    void seStartnummerChange();
    void cbDatumsFormatChange();
    void cbDatumsQuelleChange();
    void editSucheChange();
    void editSucheButtonClick();
    void editErsetzeChange();
    void editErsetzeButtonClick();
    void seErsetzeVonPosChange();
    void seErsetzeBisPosChange();
    void editTeilErsetzenChange();
    void editTeilErsetzenButtonClick();
    void seVerschiebeVonPosChange();
    void seVerschiebeBisPosChange();

    // The window's commands and the idle-time enable rules.
    void ActionListUpdate();
    // The rules of the commands that act on the list's rows.
    void UpdateListCommands();
    void actUmbenennenExecute();
    void actZuruecknehmenExecute();
    void actProgramminfoExecute();
    void actVerlaufExecute();
    void actHilfeExecute();
    void actBeendenExecute();
    void OpenHelp(const QString& keyword);

    // Test seam: how the recording date of a file is read (off the window's thread); set
    // before the first folder is shown.
    void SetRecordingDateReader(std::function<std::optional<RecordingDate>(const std::string& path)> read);

    // Test seams: what the properties command shows for a path.
    using PropertiesHandler = std::function<void(const std::string& path)>;
    void SetPropertiesHandler(PropertiesHandler handler) { m_propertiesHandler = std::move(handler); }
    // Test seam: how the file manager and the browser are started (detached by default).
    using Launcher = std::function<ShellResult(const std::vector<std::string>& arguments)>;
    void SetLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    // What the list's fill reads a folder with; it runs off the window's thread.
    using FolderReader = std::function<std::vector<FileEntry>(const std::string& folder,
                                                              const std::string& filterText, bool withFolders)>;
    void SetFolderReader(FolderReader reader) { m_folderReader = std::move(reader); }
    // What a batch or an undo opens its folder with; tests wrap the real one to act
    // between two renames.
    using FolderOpener = std::function<std::unique_ptr<FolderAccess>(const std::string& folder)>;
    void SetFolderOpener(FolderOpener opener) { m_folderOpener = std::move(opener); }
    // How long a batch or an undo runs before its progress shows.
    void SetRunProgressDelay(std::chrono::milliseconds delay) { m_runProgressDelay = delay; }
    // True while a batch or an undo renames off the window's thread.
    bool RunUnderWay() const { return m_longRun != nullptr; }

    // The history: what Zurücknehmen offers for the folder shown, found off the window's
    // thread at start and after every change of folder, and the history window.
    UndoOffer& Offer() { return *m_undoOffer; }
    HistoryWindow* History() const { return frmVerlauf; }
    // Takes back a record of the history, as the history window asks.
    void TakeBackRecord(const std::string& location);
    // True from the moment a batch takes the selected rows until its renames have ended.
    bool ListHeld() const { return m_listHeld; }

    const std::vector<QIcon>& ImageListBtn() const { return m_imageListBtn; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void HideWindowKeysIn(QMenu* menu) const;

    // Building the window.
    void CreateActions();
    QAction* CreateAction(const char* name, const QString& caption, const QString& hint,
                          const QKeySequence& shortcut, int image);
    void CreateMenus();
    QWidget* CreateTopBar();
    QWidget* CreateTree();
    QWidget* CreateListArea();
    QWidget* CreateStatusBar();
    QWidget* CreateRightPanel();
    QWidget* CreateMaskGroup();
    QWidget* CreateOriginalNameGroup();
    QWidget* CreateNumberingGroup();
    QWidget* CreateFileDateGroup();
    QWidget* CreateSearchReplaceGroup();
    QWidget* CreateRangeGroup();
    QWidget* CreateMoveGroup();
    QWidget* CreatePreviewGroup();
    QWidget* CreateBottomRow();
    void LayOutWindow();
    void SetKeyboardOrder();
    void ConnectHandlers();
    void ConnectListHandlers();
    void ConnectPanelHandlers();

    QFrame* CreateGroupPanel(const char* name);
    QLabel* CreateLabel(const char* name, const QString& caption, QWidget* parent);
    QLineEdit* CreateButtonEdit(const char* name, const QString& buttonHint, int image);
    QSpinBox* CreateSpinEdit(const char* name, int minimum, int maximum, int value);
    PositionSpinBox* CreatePositionEdit(const char* name, int minimum, int value);
    QToolButton* CreateSpeedButton(const char* name, QWidget* parent);
    QToolButton* CreateInsertButton(const char* name, const QString& caption, int image, QWidget* parent);
    QToolButton* CreateRemoveButton(const char* name, QWidget* parent);

    // List helpers.
    void OnSelectionChanged();
    void FollowSelectionInPreview();
    void ShowPreviewOfSelection();
    int CountSelectedRows() const;
    void SetCaptionsFor(int column, bool ascending);
    // The order of the rows by a column, found off the window's thread for a long list.
    std::vector<std::uint32_t> SortOrderOfList(int column, bool ascending);
    void ApplyListOrder(std::vector<std::uint32_t> order);
    void ChangeFolderFromTree(const std::string& treePath);
    void PointTreeBackAtCurrentFolder();
    void OnTreeCurrentChanged();
    QModelIndex TreeIndexOf(const std::string& path) const;
    void MarkCurrentFolderInTree();
    void ReadTreeNodeOfFolderShownAgain();
    struct ReadRows;
    ReadRows ReadRowsOffWindowThread(const std::string& filterText, bool withFolders, std::vector<FileEntry> oldRows);
    void EnterFolderRow(const std::string& name, OpenBy by);
    void ShowLaunchError(const QString& what, const ShellResult& result);
    void ShowOwnPropertiesWindow(const std::string& path);

    // Panel helpers.
    void InsertPlaceholder(const QString& placeholder);
    void RemovePlaceholder(const QString& placeholder);
    void ComposePreview(bool keepPlace);

    // The preview's rows and the check of every new name off the window's thread.
    void CreatePreviewParts();
    void ClearPreview();
    void ShowPreviewHint();
    void StartPreviewChecks();
    void StopPreviewChecks();
    void PreviewChecked(std::uint64_t generation, std::shared_ptr<const CheckedNames> names);
    void ShowCheckSummary();
    // A list row's name and the date of "[&]", readable off the window's thread while
    // the rows stay as they are; where mark is given, the row's date mark.
    std::function<NameAndDate(int listRow, PreviewMark* mark)> RowReader() const;
    // What the last batch or undo did, in the status line until the next change.
    void ShowRunOutcome(const QString& text);

    // The recording dates of the selected rows first, then of every row, while they are
    // the chosen source; the column that shows them and their shift.
    bool RecordingDatesChosen() const;
    void AskForRecordingDatesSoon();
    void AskForRecordingDatesOfSelection();
    void ReadRecordingDatesOfWholeList();
    void RecordingDatesArrived(bool asked);
    bool SelectionDatesRead() const;
    void ShowArrivedDates();
    void SortByRecordingDateWhenRead();
    void ShowDateSourceInfo();
    void ShowRecordingDateControls();
    void ZeitverschiebungChange(int minutes);
    std::int64_t RecordingShiftSeconds() const;
    // Before a batch: every selected row's recording date read, the unchanged files from
    // the cache; false when the user cancelled the wait.
    bool WaitForRecordingDatesOfSelection();
    bool WaitForNumbersOfEqualNames(const RenameSettings& settings);

    // Rename batch and undo.
    bool ConfirmRenameBatch(std::size_t files);
    std::optional<BatchResult> CarryOutSelectedRows();
    UndoJournal StartRenameBatch();
    void EndRenameBatchUnchanged(const std::string& message);
    void FinishBatch(BatchResult result);
    // The undo of a record: of the batch Zurücknehmen offers (its files kept in `kept`),
    // or of any record of the history window (read from the disk, `kept` null).
    void TakeBack(const std::string& record, UndoJournal* kept);
    // moved: how many files reached the names the take-back gave them.
    void FinishTakeBack(UndoResult result, RunKind kind, bool ofMainWindow, bool folderShown, std::size_t moved);
    void LookForUndoOffer();
    void TakeUndoOffer(std::shared_ptr<OfferedUndo> offer);
    void RefreshHistoryWindow();
    // After a batch or an undo: the list and the preview as the folder now stands.
    void ShowFolderAfterRun(bool folderAsBefore);
    // A close asked for during a run is carried out when the run has ended.
    void CloseIfAskedDuringRun();
    void RefuseRenameInput(const std::string& message);
    // Sets right what a batch or an undo cut short by a crash has left behind; runs
    // before the window first reads a folder.
    void RecoverInterruptedRuns();
    RecoveryAnswer AskAboutInterruptedRun(const RecoveryPrompt& prompt);
    // A report of files; `full` names every file where `message` names only the first.
    void ReportUnmovedFiles(const std::string& message, const std::string& full = {});
    // After a batch: how many of the names the files now bear are hidden (begin with a dot).
    void ReportNamesHiddenByDot(const std::vector<std::string>& namesNow);

    KorvelState m_state;
    std::vector<QIcon> m_imageListBtn;
    std::unique_ptr<MenuStyle> m_menuStyle;
    std::unique_ptr<TreeLineStyle> m_treeStyle;
    PropertiesHandler m_propertiesHandler;
    Launcher m_launcher = StartDetached;
    FolderReader m_folderReader = ReadFolder;
    int m_selectedCount = 0;
    bool m_previewPending = false;  // a change of the selection waits for the preview
    bool m_datesAskPending = false; // a change of the selection waits for its dates to be asked for
    bool m_waitingForDates = false; // Umbenennen waits for the recording dates
    // Sorted by the recording date, and dates arrived since the last sort.
    bool m_recordingOrderStale = false;
    bool m_sorting = false;    // a sort finds its order off the window's thread
    bool m_sortAgain = false;  // and another was asked for meanwhile
    struct PendingFill {
        std::string filterText;
        bool withFolders = true;
    };
    std::optional<PendingFill> m_fillAfterSort;  // or a fill
    // Some selected rows do not know their recording date yet.
    bool m_selectionDatesUnread = false;
    // The preview shows a name whose recording date is still being read.
    bool m_previewWaitsForDates = false;
    // Every row is selected, and the selection's dates come with the whole list's.
    bool m_wholeListSelected = false;
    QTimer* m_datesShown = nullptr;  // dates arrived for the preview and the hint
    std::unique_ptr<RecordingDateFeed> m_recordingDates;
    std::unique_ptr<PreviewRows> m_previewRows;
    std::unique_ptr<PreviewChecks> m_previewChecks;
    // The dates stay as a check reads them; what arrives meanwhile is taken afterwards.
    std::optional<RecordingDateFeed::Held> m_datesHeldForCheck;
    QTimer* m_checkingShown = nullptr;  // a check that takes a while says so
    bool m_maskTakesDate = false;       // the mask holds "[&]": the date hint counts rows
    bool m_started = false;
    bool m_treeRowsRemoving = false;
    std::uint64_t m_fillGeneration = 0;  // counts the fills begun
    int m_fillsWaiting = 0;              // fills waiting for their worker
    FolderOpener m_folderOpener;
    std::chrono::milliseconds m_runProgressDelay;
    LongRun* m_longRun = nullptr;     // the batch or undo under way
    UndoOffer* m_undoOffer = nullptr;
    std::string m_undoRecord;         // the record Zurücknehmen takes back; empty: none on the disk
    HistoryWindow* frmVerlauf = nullptr;
    bool m_closeWhenRunEnds = false;  // the user closed the window during it
    bool m_listHeld = false;          // a batch works on the list's rows: no fill, no sort

    // Actions.
    QAction* actUmbenennen = nullptr;
    QAction* actAlleAuswaehlen = nullptr;
    QAction* actZuruecknehmen = nullptr;
    QAction* actBeenden = nullptr;
    QAction* actProgramminfo = nullptr;
    QAction* actVerlauf = nullptr;
    QAction* actHilfe = nullptr;
    QAction* actOrdnerEinAus = nullptr;
    QAction* actEigenschaften = nullptr;
    QAction* actFilterLoeschen = nullptr;

    // Menus.
    QMenu* popMenu = nullptr;
    QMenu* popXFiles = nullptr;
    QAction* popXFilesItemEigenschaften = nullptr;

    // Top bar.
    QWidget* pnlTop = nullptr;
    QToolButton* sbPfad = nullptr;
    QLabel* lblPfad = nullptr;
    QLabel* lblSuchMaske = nullptr;
    QLineEdit* editFilterMaske = nullptr;
    QAction* editFilterMaskeButton = nullptr;
    QToolButton* sbFilterMaskeLoeschen = nullptr;
    QToolBar* tbarMenu = nullptr;
    QToolButton* tbarMenuBtnMenu = nullptr;

    // Tree, list and status bar.
    PanelSplitter* SplitterRechts = nullptr;  // between the list and the rename panel
    QSplitter* Splitter = nullptr;
    QTreeView* XTree = nullptr;
    FolderTreeModel* m_treeModel = nullptr;
    FileListView* XFiles = nullptr;
    FileListModel* m_listModel = nullptr;
    ColumnFiller* m_columnFiller = nullptr;  // the name column takes the room left
    QWidget* pnlStatus = nullptr;
    QToolButton* sbtnStatusOrdnerEinAus = nullptr;
    QToolButton* sbtnAlleAuswaehlen = nullptr;
    QLabel* lblStatusElemente = nullptr;
    QLabel* lblStatusElementeAusgewaehlt = nullptr;
    QLabel* lblStatusErgebnis = nullptr;

    // Rename panel.
    QWidget* pnlRechts = nullptr;
    QLineEdit* editMaske = nullptr;
    QAction* editMaskeButton = nullptr;
    QToolButton* sbOrgNameEinf = nullptr;
    QToolButton* sbOrgNameEntf = nullptr;
    QLineEdit* editDateiendung = nullptr;
    QToolButton* sbNumEinf = nullptr;
    QToolButton* sbNumEntf = nullptr;
    QSpinBox* seStartnummer = nullptr;
    QToolButton* sbDateiDatumEinf = nullptr;
    QToolButton* sbDateiDatumEntf = nullptr;
    QComboBox* cbDatumsFormat = nullptr;
    QComboBox* cbDatumsQuelle = nullptr;
    RecordingShiftEdit* pnlZeitverschiebung = nullptr;
    QLabel* lblDatumsQuelleInfo = nullptr;
    QLineEdit* editSuche = nullptr;
    QAction* editSucheButton = nullptr;
    QLineEdit* editErsetze = nullptr;
    QAction* editErsetzeButton = nullptr;
    PositionSpinBox* seErsetzeVonPos = nullptr;
    PositionSpinBox* seErsetzeBisPos = nullptr;
    QLineEdit* editTeilErsetzen = nullptr;
    QAction* editTeilErsetzenButton = nullptr;
    PositionSpinBox* seVerschiebeVonPos = nullptr;
    PositionSpinBox* seVerschiebeBisPos = nullptr;
    PositionSpinBox* seVerschiebeNachPos = nullptr;
    QToolButton* sbVerschiebePosLoeschen = nullptr;
    PreviewView* memVorschau = nullptr;
    QLabel* lblVorschauPruefung = nullptr;
    QWidget* pnlUnten = nullptr;
    QPushButton* bbUmbenennen = nullptr;
    QPushButton* bbZurueknehmen = nullptr;
    QPushButton* bbBeenden = nullptr;

    // Start-up and shutdown.
public:
    // The arguments the program was started with, byte for byte; read when the window
    // is first shown.
    void SetCommandLineArguments(std::vector<std::string> arguments);
    // The minimum size for a screen whose available area is given: the design size, or
    // less where the screen is smaller.
    void FitMinimumSizeTo(const QRect& available);
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();

    // A termination signal (SIGTERM, SIGHUP, SIGINT): the program ends as a close does.
    // A batch or an undo under way is cancelled and its files walked back first; the
    // settings are written at once, the messages of the program closed. A walk-back
    // that has not ended after `deadline` ends the process, leaving the journal for the
    // next start.
    void CloseOnSignal(int signalNumber);
    void SetSignalDeadline(std::chrono::milliseconds deadline) { m_signalDeadline = deadline; }
    bool EndingForSignal() const { return m_endingForSignal; }

    // FormShow runs here, before Qt creates the window on the screen: only then does the
    // window system take the position as the frame's, as it is stored.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class ProgramForm { None, Main, Info };
    ProgramForm FormOf(const QWindow* window) const;
    void OnFocusWindowChanged(QWindow* focused);
    void CreateInfoWindow();
    void AfterFirstShowing();
    void ChooseStartFolder();
    void KeepStartNodeInView();
    void ApplyStoredSettings();
    void ApplyStoredGeometry(int left, int top, int width, int height, int windowState, int splitter);
    // Screens: the minimum size fits the screen, stored bounds land where they can be reached.
    QMargins FrameMargins() const;
    void FitMinimumSizeToScreen();
    void FollowScreen();
    QRect ReachableNormalBounds(const QRect& stored) const;
    StoredSettings FirstStartSettings() const;
    void NoteNormalFramePosition();
    QPoint NormalFramePosition() const;
    void SelectRowsNamed(const std::vector<std::string>& names);
    void WriteSettings();

    void CloseModalWindows();

    std::vector<std::string> m_commandLineArguments;
    bool m_endingForSignal = false;
    std::chrono::milliseconds m_signalDeadline{20000};
    TfrmInfo* frmInfo = nullptr;
    ProgramForm m_activeForm = ProgramForm::None;
    QPoint m_normalFramePosition;
};

}  // namespace korvel
