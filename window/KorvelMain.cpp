#include "window/KorvelMain.h"

#include "platform/FolderAccessLinux.h"
#include "platform/Shell.h"
#include "window/ActionBinding.h"
#include "window/ButtonImages.h"
#include "window/ControlAccess.h"
#include "window/FileListView.h"
#include "window/LongRun.h"
#include "window/MenuStyle.h"
#include "window/PositionSpinBox.h"
#include "window/PreviewChecks.h"
#include "window/PreviewRows.h"
#include "window/PreviewView.h"
#include "window/RecordingDateFeed.h"
#include "window/TaskDialog.h"
#include "window/UndoOffer.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>
#include <utility>

namespace korvel {

namespace {

const QString HelpPrefix = QStringLiteral("Hilfe/");
const QString MainHelpKeyword = QStringLiteral("Hilfe/KorvelHilfe.html");

void SetEnabledState(QWidget* widget, bool enabled)
{
    if (widget->isEnabled() != enabled)
        widget->setEnabled(enabled);
}

void SetEnabledState(QAction* action, bool enabled)
{
    if (action->isEnabled() != enabled)
        action->setEnabled(enabled);
}

}  // namespace

TfrmKorvelMain::TfrmKorvelMain()
    : m_menuStyle(std::make_unique<MenuStyle>()),
      m_treeStyle(std::make_unique<TreeLineStyle>()),
      m_folderOpener(OpenFolderAccess),
      m_runProgressDelay(LongRun::UsualDelay)
{
    InstallAccessibleInterfaces();
    setObjectName(QStringLiteral("frmKorvelMain"));
    setProperty(HelpKeywordProperty, MainHelpKeyword);
    m_imageListBtn = CreateButtonImages();
    CreateActions();
    CreateMenus();
    CreatePreviewParts();
    LayOutWindow();
    // The dates go into the list's rows.
    SetRecordingDateReader(ReadRecordingDate);
    SetKeyboardOrder();
    SetUpControlAccess(*this);
    ConnectHandlers();
    ShowDateSourceInfo();
    SetFolderToggleLook(m_state.showFolders);
    actZuruecknehmen->setEnabled(false);
    m_undoOffer = new UndoOffer(this);
    connect(m_undoOffer, &UndoOffer::found, this, &TfrmKorvelMain::TakeUndoOffer);
    setMinimumSize(1000, 650);
    resize(1000, 650);
    // The enable rules run whenever the event loop is about to wait, in modal dialogs too.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TfrmKorvelMain::ActionListUpdate);
    // The window's command keys win over the keys the edit fields would keep for
    // themselves (Ctrl+A, Ctrl+Z), as they do everywhere else in the window.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    FormCreate();
    CreateInfoWindow();
}

TfrmKorvelMain::~TfrmKorvelMain()
{
    // The check reads the list's rows and the dates until it has ended; the dates' reader
    // threads deliver to the window until they have ended.
    m_previewChecks.reset();
    m_datesHeldForCheck.reset();
    m_recordingDates.reset();
    // These widgets draw with the window's own styles, which go before the children.
    delete std::exchange(popMenu, nullptr);
    delete std::exchange(popXFiles, nullptr);
    delete std::exchange(XTree, nullptr);
}

QAction* TfrmKorvelMain::CreateAction(const char* name, const QString& caption, const QString& hint,
                                      const QKeySequence& shortcut, int image)
{
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    action->setText(caption);
    SetActionHint(action, hint);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setIcon(m_imageListBtn[static_cast<std::size_t>(image)]);
    action->setProperty(ImageIndexProperty, image);
    addAction(action);
    return action;
}

void TfrmKorvelMain::CreateActions()
{
    actUmbenennen = CreateAction("actUmbenennen", QStringLiteral("Umbenennen"), {},
                                 QKeySequence(Qt::CTRL | Qt::Key_U), ImageRename);
    actUmbenennen->setProperty(HelpKeywordProperty, QStringLiteral("Hilfe/KorvelHilfe.html#DateienUmbenennen"));
    actAlleAuswaehlen = CreateAction("actAlleAuswaehlen", QStringLiteral("Alle auswählen"),
                                     QStringLiteral("Alle Elemente auswählen"), QKeySequence(Qt::CTRL | Qt::Key_A),
                                     ImageSelectAll);
    actZuruecknehmen = CreateAction("actZuruecknehmen", QStringLiteral("Zurücknehmen"), {},
                                    QKeySequence(Qt::CTRL | Qt::Key_Z), ImageUndo);
    actZuruecknehmen->setProperty(HelpKeywordProperty, QStringLiteral("Hilfe/KorvelHilfe.html#Zuruecknehmen"));
    actBeenden = CreateAction("actBeenden", QStringLiteral("Beenden"), {}, QKeySequence(Qt::Key_Escape), ImageQuit);
    // Esc quits only when nothing else takes it (an open list, menu or popup closes first),
    // so its key is no shortcut of the window: keyPressEvent gets the Esc that every
    // control let through. The action keeps the key to show it in the menu.
    removeAction(actBeenden);
    actProgramminfo = CreateAction("actProgramminfo", QStringLiteral("Programminfo"), {}, {}, ImageProgramInfo);
    actVerlauf = CreateAction("actVerlauf", QStringLiteral("Verlauf"),
                              QStringLiteral("Frühere Umbenennungen zeigen und zurücknehmen"),
                              QKeySequence(Qt::CTRL | Qt::Key_H), ImageUndo);
    actVerlauf->setProperty(HelpKeywordProperty, QStringLiteral("Hilfe/KorvelHilfe.html#Verlauf"));
    actHilfe = CreateAction("actHilfe", QStringLiteral("Hilfe"), {}, QKeySequence(Qt::Key_F1), ImageHelp);
    // F1 opens the help of the control with the focus (below); the action keeps the key
    // to show it in the menu.
    removeAction(actHilfe);
    actOrdnerEinAus = CreateAction("actOrdnerEinAus", {}, {}, QKeySequence(Qt::CTRL | Qt::Key_O), ImageFoldersShown);
    actEigenschaften = CreateAction("actEigenschaften", QStringLiteral("Eigenschaften"), {}, {}, ImageProperties);
    actFilterLoeschen = CreateAction("actFilterLoeschen", {}, QStringLiteral("Filter löschen"), {}, ImageClear);

    connect(actUmbenennen, &QAction::triggered, this, &TfrmKorvelMain::actUmbenennenExecute);
    connect(actAlleAuswaehlen, &QAction::triggered, this, &TfrmKorvelMain::actAlleAuswaehlenExecute);
    connect(actZuruecknehmen, &QAction::triggered, this, &TfrmKorvelMain::actZuruecknehmenExecute);
    connect(actBeenden, &QAction::triggered, this, &TfrmKorvelMain::actBeendenExecute);
    connect(actProgramminfo, &QAction::triggered, this, &TfrmKorvelMain::actProgramminfoExecute);
    connect(actVerlauf, &QAction::triggered, this, &TfrmKorvelMain::actVerlaufExecute);
    connect(actHilfe, &QAction::triggered, this, &TfrmKorvelMain::actHilfeExecute);
    connect(actOrdnerEinAus, &QAction::triggered, this, &TfrmKorvelMain::actOrdnerEinAusExecute);
    connect(actEigenschaften, &QAction::triggered, this, &TfrmKorvelMain::actEigenschaftenExecute);
    connect(actFilterLoeschen, &QAction::triggered, this, &TfrmKorvelMain::actFilterLoeschenExecute);

    auto* contextHelp = new QShortcut(QKeySequence::HelpContents, this);
    connect(contextHelp, &QShortcut::activated, this, [this] {
        for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
            if (widget->property(HelpKeywordProperty).isValid())
                return OpenHelp(widget->property(HelpKeywordProperty).toString());
        OpenHelp(MainHelpKeyword);
    });
}

void TfrmKorvelMain::CreateMenus()
{
    popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    popMenu->setStyle(m_menuStyle.get());
    AddMenuEntry(popMenu, QStringLiteral("popMenuItemOrdnerEinAus"), actOrdnerEinAus);
    AddMenuEntry(popMenu, QStringLiteral("popMenuItemAlleAuswaehlen"), actAlleAuswaehlen);
    AddMenuSeparator(popMenu, QStringLiteral("popMenuItemTrenner1"));
    AddMenuEntry(popMenu, QStringLiteral("popMenuItemUmbenennen"), actUmbenennen);
    AddMenuEntry(popMenu, QStringLiteral("popMenuItemZuruecknehmen"), actZuruecknehmen);
    AddMenuEntry(popMenu, QStringLiteral("popMenuItemVerlauf"), actVerlauf);
    AddMenuSeparator(popMenu, QStringLiteral("popMenuItemTrenner2"));
    AddMenuEntry(popMenu, QStringLiteral("popMenuItemHilfe"), actHilfe);
    AddMenuEntry(popMenu, QStringLiteral("popMenuItemInfo"), actProgramminfo);
    AddMenuSeparator(popMenu, QStringLiteral("popMenuItemTrenner3"));
    AddMenuEntry(popMenu, QStringLiteral("popMenuItemBeenden"), actBeenden);

    popXFiles = new QMenu(this);
    popXFiles->setObjectName(QStringLiteral("popXFiles"));
    popXFiles->setStyle(m_menuStyle.get());
    AddMenuEntry(popXFiles, QStringLiteral("popXFilesItemOrdnerEinAus"), actOrdnerEinAus);
    AddMenuEntry(popXFiles, QStringLiteral("popXFilesItemAlleAuswaehlen"), actAlleAuswaehlen);
    popXFilesItemEigenschaften =
        AddMenuEntry(popXFiles, QStringLiteral("popXFilesItemEigenschaften"), actEigenschaften, {}, false);
}

// While the list fills, the user's input waits and the rules would only see the list
// half done; the fill applies the list's rules itself when it is done.
void TfrmKorvelMain::ActionListUpdate()
{
    if (m_fillsWaiting > 0)
        return;
    UpdateListCommands();
    const QString mask = editMaske->text();
    const bool maskFilled = !mask.isEmpty();
    const bool filterFilled = !editFilterMaske->text().isEmpty();
    SetEnabledState(editFilterMaskeButton, filterFilled);
    SetEnabledState(sbFilterMaskeLoeschen, filterFilled);
    SetEnabledState(sbNumEntf, mask.contains(QStringLiteral("[#]")));
    SetEnabledState(sbOrgNameEntf, mask.contains(QStringLiteral("[$]")));
    SetEnabledState(sbDateiDatumEntf, mask.contains(QStringLiteral("[&]")));
    SetEnabledState(editMaskeButton, maskFilled);
    SetEnabledState(editTeilErsetzenButton, !editTeilErsetzen->text().isEmpty() || seErsetzeVonPos->value() > 0 ||
                                                seErsetzeBisPos->value() > 0);
    SetEnabledState(sbVerschiebePosLoeschen, seVerschiebeVonPos->value() > 0);
    SetEnabledState(editSucheButton, !editSuche->text().isEmpty());
    SetEnabledState(editErsetzeButton, !editErsetze->text().isEmpty());
    if (!m_state.renameInProgress && !maskFilled)
        ClearPreview();
}

void TfrmKorvelMain::UpdateListCommands()
{
    if (m_state.renameInProgress) {
        SetEnabledState(actUmbenennen, false);
        SetEnabledState(actAlleAuswaehlen, false);
    } else {
        SetEnabledState(actUmbenennen, m_selectedCount > 0 && !editMaske->text().isEmpty());
        SetEnabledState(actAlleAuswaehlen, RowCount() > 0);
    }
}

void TfrmKorvelMain::actHilfeExecute()
{
    OpenHelp(MainHelpKeyword);
}

void TfrmKorvelMain::OpenHelp(const QString& keyword)
{
    QString page = keyword.startsWith(HelpPrefix) ? keyword.mid(HelpPrefix.size()) : keyword;
    QString fragment;
    if (const qsizetype hash = page.indexOf(QLatin1Char('#')); hash >= 0) {
        fragment = page.mid(hash + 1);
        page.truncate(hash);
    }
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/Hilfe/") + page;
    if (!QFileInfo::exists(file)) {
        TaskDialog::Show(this, TaskDialog::Refusal(QStringLiteral("Die Hilfeseite fehlt:\r%1").arg(file)));
        return;
    }
    const ShellResult result = m_launcher({BrowserCommand, PageUrl(QFile::encodeName(file).toStdString(), fragment).toStdString()});
    if (!result.ok())
        ShowLaunchError(QStringLiteral("Die Hilfe konnte nicht im Browser geöffnet werden."), result);
}

// Linux hides a name that begins with a dot, so a batch that gives files such names makes
// them vanish from the list; the user learns why, and how to get them back.
void TfrmKorvelMain::ReportNamesHiddenByDot(const std::vector<std::string>& namesNow)
{
    const auto hidden = std::count_if(namesNow.begin(), namesNow.end(),
                                      [](const std::string& name) { return name.starts_with('.'); });
    if (hidden == 0)
        return;
    TaskDialogSetup setup;
    setup.title = QStringLiteral("Umbenennen");
    setup.heading = QStringLiteral("Ausgeblendete Dateien");
    setup.text = hidden == 1
        ? QStringLiteral("1 Datei ist jetzt ausgeblendet, weil ihr Name mit einem Punkt beginnt.\r\r"
                         "„Zurücknehmen“ gibt ihr den alten Namen zurück.")
        : QStringLiteral("%1 Dateien sind jetzt ausgeblendet, weil ihre Namen mit einem Punkt beginnen.\r\r"
                         "„Zurücknehmen“ gibt ihnen die alten Namen zurück.")
              .arg(hidden);
    setup.icon = TaskDialogIcon::Information;
    TaskDialog::Show(this, setup);
}

void TfrmKorvelMain::actBeendenExecute()
{
    close();
}

void TfrmKorvelMain::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        actBeenden->trigger();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The edit fields' own menus show the keys of their entries, but in this window Strg+Z
// and Strg+A run the window's commands (Zurücknehmen, Alles auswählen), not the field's.
// The entries stay; only the keys that would not do what they say go from the menu.
void TfrmKorvelMain::HideWindowKeysIn(QMenu* menu) const
{
    for (QAction* entry : menu->actions()) {
        const QString text = entry->text();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        const QKeySequence key = tab >= 0 ? QKeySequence(text.mid(tab + 1), QKeySequence::NativeText) : entry->shortcut();
        if (key.isEmpty())
            continue;
        for (QAction* action : actions()) {
            if (action->shortcut() != key)
                continue;
            if (tab >= 0)
                entry->setText(text.left(tab));
            entry->setShortcut({});
            break;
        }
    }
}

bool TfrmKorvelMain::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildPolished:
        // The fields make their menus afresh each time; a menu is polished before it shows.
        if (qobject_cast<QLineEdit*>(watched) != nullptr)
            if (auto* menu = qobject_cast<QMenu*>(static_cast<QChildEvent*>(event)->child()))
                HideWindowKeysIn(menu);
        break;
    case QEvent::ShortcutOverride: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != this)
            break;
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (QAction* action : actions())
            if (!action->shortcut().isEmpty() && action->shortcut() == pressed)
                return true;  // left unaccepted, so the window's shortcut runs
        break;
    }
    case QEvent::KeyPress:
        if (watched == editFilterMaske) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                editFilterMaskeKeyPress();
                return true;
            }
        }
        break;
    case QEvent::FocusIn: {
        // The window coming back to the front, or a popup or message closing, gives the
        // focus back to the field it never left; only a move into the field enters it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (watched == editMaske && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            editMaskeEnter();
        break;
    }
    case QEvent::ToolTip:
        if (XTree && watched == XTree->viewport()) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = XTree->indexAt(help->pos());
            if (index.isValid())
                QToolTip::showText(help->globalPos(), index.data().toString(), XTree->viewport());
            else
                QToolTip::hideText();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace korvel
