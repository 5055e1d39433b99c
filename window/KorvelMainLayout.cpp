/*
 * Builds the controls of the main window and arranges them: a left side with top bar, folder tree,
 * file list and status bar, and a right panel with inputs, preview and buttons. LayOutWindow
 * drives it; each area's function makes its controls, keeps those needed later in members and
 * returns the container for its caller to place. The actions, pictures, popup menu, tree style and
 * preview rows are read as they stand, so they must be set up first. Two event filters then keep
 * the right panel's height and width in step with its content. SetKeyboardOrder uses the finished
 * controls, so it runs last.
 */
#include "window/KorvelMain.h"

#include "engine/NameComposition.h"
#include "window/ActionBinding.h"
#include "window/ButtonImages.h"
#include "window/FileListModel.h"
#include "window/FileListView.h"
#include "window/FolderTreeModel.h"
#include "window/ListColumns.h"
#include "window/MenuStyle.h"
#include "window/PanelSplitter.h"
#include "window/PositionSpinBox.h"
#include "window/PreviewRows.h"
#include "window/PreviewView.h"
#include "window/RecordingShiftEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace korvel {

namespace {

// Design sizes of the window, in device-independent pixels.
constexpr int TopBarHeight = 36;
constexpr int TreeWidth = 250;
constexpr int SplitterWidth = 2;
// Serves as the panel's first width and as the lower limit in PanelFitsInputs, so raising it also
// widens the narrowest panel a user can drag to.
constexpr int RightPanelWidth = 370;
constexpr int StatusBarHeight = 28;
constexpr int SmallButtonSize = 24;
constexpr int StatusButtonSize = 26;
constexpr int PathLabelMaxWidth = 605;
constexpr int FilterEditWidth = 134;
constexpr int ExtensionEditWidth = 40;
// Upper limit of the boxes made by CreatePositionEdit; the start number has its own, larger range.
constexpr int MaximumPosition = 9999;
constexpr int DesignWidth = 1000;
// The preview shows at least this many rows however short the window; the inputs above
// it scroll instead.
constexpr int LeastPreviewRows = 6;

// The layout is installed on the parent at once, and a widget takes only one, so the parent must
// not have a layout yet. The margin is the same on all four sides; callers that need uneven
// margins set them again afterwards.
QHBoxLayout* RowLayout(QWidget* parent, int margin = 0)
{
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(4);
    return layout;
}

// The inputs ask for all the height they need; where the window is too short for them
// and the preview, they scroll and the preview keeps its rows. (QScrollArea's own size
// hint stops at 24 lines of text, which would scroll them in a window that has room.)
class InputsScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // Content's hint plus the frame on both sides. Before setWidget has been called there is no
    // content to ask, and the usual hint of the scroll area is returned.
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};

// The panel's height goes to the inputs first, as far as the preview keeps its least
// rows: a box layout short of room would take from both alike and scroll the inputs
// while the preview had rows to spare.
class InputsFirst : public QObject {
public:
    // The panel becomes the parent and owns this object, which is why the creator keeps no pointer
    // to it. The panel needs its layout, and the scroll area its content, before the first event
    // arrives, because Share reads both without a test.
    InputsFirst(QWidget* panel, QScrollArea* inputs, QWidget* preview, QWidget* bottom)
        : QObject(panel), m_panel(panel), m_inputs(inputs), m_preview(preview), m_bottom(bottom)
    {
        panel->installEventFilter(this);
    }

    // Resize tells of a new height to share out, LayoutRequest of a child whose needs changed,
    // such as a row shown or a text that now wraps. The event is only observed: the base class's
    // result lets the panel go on handling it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_panel && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
            Share();
        return QObject::eventFilter(watched, event);
    }

private:
    // Works out what the preview and the buttons must have and gives the inputs the rest, up to
    // what they want, as their minimum height. With a panel of 700 and 244 for the others, 456
    // remain: inputs that want 400 get 400 and the preview grows, inputs that want 520 get 456 and
    // scroll.
    void Share()
    {
        const QLayout* layout = m_panel->layout();
        const QMargins margins = layout->contentsMargins();
        // The preview's summary wraps: its least height depends on the width it has.
        const QLayout* preview = m_preview->layout();
        // With wrapped text in the preview the larger of two values counts: the layout's plain
        // minimum, and the minimum at the present width, which grows when the text breaks into
        // more lines.
        const int previewLeast = preview->hasHeightForWidth()
                                     ? std::max(preview->minimumSize().height(),
                                                preview->minimumHeightForWidth(m_preview->width()))
                                     : m_preview->minimumSizeHint().height();
        // Three widgets stand one above the other in the panel, so there are two gaps between
        // them. A further widget in the panel's layout would have to be added here, with its gap.
        const int others = previewLeast + m_bottom->sizeHint().height() +
                           2 * layout->spacing() + margins.top() + margins.bottom();
        // Wrapped texts among the inputs need fewer lines at the width they have than
        // their size hint assumes.
        const QWidget* content = m_inputs->widget();
        // The viewport's width is what the content really gets, without frame and scroll bar. It
        // can be 0 before the first layout; the size hint then stands in for the height at that
        // width.
        const int width = m_inputs->viewport()->width();
        const int wanted = content->hasHeightForWidth() && width > 0
                               ? content->heightForWidth(width) + 2 * m_inputs->frameWidth()
                               : m_inputs->sizeHint().height();
        // A panel lower than the others need would give a negative height, which a widget cannot
        // take: 200 minus 244 becomes 0.
        const int height = std::max(0, std::min(wanted, m_panel->height() - others));
        // A new minimum height makes Qt lay out the panel again, which leads back here through the
        // event filter. Leaving an unchanged value alone ends that circle once the height has
        // settled.
        if (m_inputs->minimumHeight() != height)
            m_inputs->setMinimumHeight(height);
    }

    QWidget* m_panel;
    QScrollArea* m_inputs;
    QWidget* m_preview;
    QWidget* m_bottom;
};

// The panel is 370 wide in the usual font; a larger font of the desktop widens it as far
// as its inputs need, room for the scroll bar included, instead of cutting them off or
// scrolling them sideways. Their need changes with the rows shown (the recording date's
// shift widens the date source's row), so it is taken again at each change of layout.
class PanelFitsInputs : public QObject {
public:
    // Needs the scroll area's content to be set already, since the filter is installed on it. The
    // first Fit gives the panel its width at once, without waiting for an event.
    PanelFitsInputs(QWidget* panel, QScrollArea* inputs) : QObject(panel), m_panel(panel), m_inputs(inputs)
    {
        inputs->widget()->installEventFilter(this);
        Fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The content is watched, not the panel: Qt sends it a LayoutRequest when one of its rows
        // is shown, hidden or changes its size hint.
        if (watched == m_inputs->widget() && event->type() == QEvent::LayoutRequest)
            Fit();
        return QObject::eventFilter(watched, event);
    }

private:
    // The scroll bar's width is counted even while the bar is hidden, so the panel does not jump
    // when it appears. With a bar of 17 and no frame, content that needs 350 gives 367 and the
    // panel stays at 370; content that needs 390 gives 407. When the need falls again, the minimum
    // falls back with it, down to 370.
    void Fit()
    {
        const int needed = m_inputs->widget()->minimumSizeHint().width() +
                           m_inputs->verticalScrollBar()->sizeHint().width() + 2 * m_inputs->frameWidth();
        const int width = std::max(RightPanelWidth, needed);
        // Only a real change is passed on, because each new minimum starts another layout of the
        // window.
        if (m_panel->minimumWidth() != width)
            m_panel->setMinimumWidth(width);
    }

    QWidget* m_panel;
    QScrollArea* m_inputs;
};

QFrame* SeparatorLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// The name must be plain Latin-1 text. Buddy, alignment and width are left to the caller.
QLabel* TfrmKorvelMain::CreateLabel(const char* name, const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    // By default QLabel guesses the format and would read a text that looks like HTML as markup.
    // Plain text shows paths and messages exactly as they are.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Takes pnlRechts as parent, so that must exist before any group is built. When CreateRightPanel
// adds the group to the column of inputs, the layout moves it under the scrolled content.
QFrame* TfrmKorvelMain::CreateGroupPanel(const char* name)
{
    auto* panel = new QFrame(pnlRechts);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::StyledPanel);
    // The panels stand out in the palette's base colour, white in a light theme; their
    // labels then take the text colour that belongs to it, also in a dark theme.
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    return panel;
}

// Makes a line edit with a small button at its right end. The edit begins as a child of the
// window, and callers move it into their own group. The button is a QAction, not a widget, so
// callers fetch it by its object name. The image is used as an index into m_imageListBtn and must
// lie within it.
QLineEdit* TfrmKorvelMain::CreateButtonEdit(const char* name, const QString& buttonHint, int image)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    // The fields have no length limit of their own; Qt's default would cut at 32767.
    edit->setMaxLength(std::numeric_limits<int>::max());
    // The edit is the action's parent: that lets findChild on the edit reach it and deletes it
    // together with the edit.
    auto* button = new QAction(m_imageListBtn[static_cast<std::size_t>(image)], buttonHint, edit);
    // Callers rely on this suffix: "editMaske" gives "editMaskeButton". If the two spellings drift
    // apart, findChild returns null and nothing reports it when compiling.
    button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
    button->setToolTip(buttonHint);
    edit->addAction(button, QLineEdit::TrailingPosition);
    return edit;
}

namespace {

// A template, so that each caller gets back the type it passed in: QSpinBox for the start number,
// PositionSpinBox for positions.
template <typename Spin>
Spin* SetUpSpinEdit(Spin* spin, const char* name, int minimum, int maximum, int value)
{
    spin->setObjectName(QString::fromLatin1(name));
    // The range goes first, because a spin box forces a value into the range it has at that
    // moment. With Qt's own range of 0 to 99, a start value of 150 would be stored as 99.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

}  // namespace

QSpinBox* TfrmKorvelMain::CreateSpinEdit(const char* name, int minimum, int maximum, int value)
{
    return SetUpSpinEdit(new QSpinBox(this), name, minimum, maximum, value);
}

// Positions share the upper limit 9999 and differ in the lower one: the callers pass 0 for the
// ends of a range and 1 for the target of a move.
PositionSpinBox* TfrmKorvelMain::CreatePositionEdit(const char* name, int minimum, int value)
{
    return SetUpSpinEdit(new PositionSpinBox(this), name, minimum, MaximumPosition, value);
}

// Common base of the small flat buttons, the insert and remove buttons included. Size, picture and
// hint are set by the caller.
QToolButton* TfrmKorvelMain::CreateSpeedButton(const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    // Tab reaches the button, but a click does not take the focus. The field that was being edited
    // keeps it, along with its cursor and selection.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QToolButton* TfrmKorvelMain::CreateInsertButton(const char* name, const QString& caption, int image,
                                                QWidget* parent)
{
    QToolButton* button = CreateSpeedButton(name, parent);
    button->setText(caption);
    button->setIcon(m_imageListBtn[static_cast<std::size_t>(image)]);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The picture stands right of the caption.
    button->setLayoutDirection(Qt::RightToLeft);
    return button;
}

QToolButton* TfrmKorvelMain::CreateRemoveButton(const char* name, QWidget* parent)
{
    QToolButton* button = CreateSpeedButton(name, parent);
    button->setIcon(m_imageListBtn[ImageClear]);
    button->setToolTip(QStringLiteral("aus Maske löschen"));
    return button;
}

// Expects popMenu and actFilterLoeschen to exist, as both are attached here. The row's order from
// left to right is fixed by the addWidget calls at the end, not by the order in which the controls
// are made.
QWidget* TfrmKorvelMain::CreateTopBar()
{
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(TopBarHeight);
    QHBoxLayout* row = RowLayout(pnlTop);
    row->setContentsMargins(6, 0, 4, 0);

    sbPfad = CreateSpeedButton("sbPfad", pnlTop);
    sbPfad->setFixedSize(SmallButtonSize, SmallButtonSize);
    sbPfad->setIcon(m_imageListBtn[ImageOpenFolder]);
    sbPfad->setToolTip(QStringLiteral("Pfad im Explorer öffnen"));

    lblPfad = CreateLabel("lblPfad", QStringLiteral("lblPfad"), pnlTop);
    // A long path must not push the window wider. The ignored size policy and the minimum of 0 let
    // the label take whatever the row leaves it, up to 605 pixels; text beyond that is cut off.
    lblPfad->setMaximumWidth(PathLabelMaxWidth);
    lblPfad->setMinimumWidth(0);
    lblPfad->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    lblSuchMaske = CreateLabel("lblSuchMaske", QStringLiteral("Filter"), pnlTop);
    lblSuchMaske->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    editFilterMaske = CreateButtonEdit("editFilterMaske", QStringLiteral("Filter anwenden"), ImageApplyFilter);
    editFilterMaske->setParent(pnlTop);
    editFilterMaske->setFixedWidth(FilterEditWidth);
    // The name is the edit's own with "Button" added, as CreateButtonEdit composes it.
    editFilterMaskeButton = editFilterMaske->findChild<QAction*>(QStringLiteral("editFilterMaskeButton"));
    lblSuchMaske->setBuddy(editFilterMaske);

    sbFilterMaskeLoeschen = CreateSpeedButton("sbFilterMaskeLoeschen", pnlTop);
    sbFilterMaskeLoeschen->setFixedSize(SmallButtonSize, SmallButtonSize);
    // This button brings its own click function, which ends in sbFilterMaskeLoeschenClick. The
    // same action is also bound to sbVerschiebePosLoeschen in CreateMoveGroup, so a change to the
    // action can concern both buttons.
    BindButtonToAction(sbFilterMaskeLoeschen, actFilterLoeschen, {.showCaption = false, .followEnabled = false},
                       [this] { sbFilterMaskeLoeschenClick(); });

    tbarMenu = new QToolBar(pnlTop);
    tbarMenu->setObjectName(QStringLiteral("tbarMenu"));
    tbarMenu->setIconSize(QSize(16, 16));
    tbarMenuBtnMenu = new QToolButton(tbarMenu);
    tbarMenuBtnMenu->setObjectName(QStringLiteral("tbarMenuBtnMenu"));
    tbarMenuBtnMenu->setFixedSize(SmallButtonSize, SmallButtonSize);
    tbarMenuBtnMenu->setIcon(m_imageListBtn[ImageMenu]);
    tbarMenuBtnMenu->setAutoRaise(true);
    tbarMenuBtnMenu->setMenu(popMenu);
    // The menu opens on the press itself, so the button has no click of its own to handle. The
    // style sheet below removes the arrow Qt draws on a button with a menu, which would crowd the
    // 16 pixel picture in a 24 pixel square.
    tbarMenuBtnMenu->setPopupMode(QToolButton::InstantPopup);
    tbarMenuBtnMenu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    tbarMenu->addWidget(tbarMenuBtnMenu);

    row->addWidget(sbPfad);
    // The path is the only stretching item, so spare width goes to it first and the filter and
    // menu stay at the right.
    row->addWidget(lblPfad, 1);
    row->addWidget(lblSuchMaske);
    row->addWidget(editFilterMaske);
    row->addWidget(sbFilterMaskeLoeschen);
    row->addWidget(tbarMenu);
    return pnlTop;
}

QWidget* TfrmKorvelMain::CreateTree()
{
    m_treeModel = new FolderTreeModel(this);
    // Connected before the view's selection model, which moves the current node as
    // soon as its row goes.
    connect(m_treeModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_treeRowsRemoving = true; });
    // Between the two signals the flag is true, so code that reacts to a change of the current
    // node can tell a vanishing row from a choice of the user.
    connect(m_treeModel, &QAbstractItemModel::rowsRemoved, this, [this] { m_treeRowsRemoving = false; });

    XTree = new QTreeView(this);
    XTree->setObjectName(QStringLiteral("XTree"));
    // QWidget does not take ownership of a style. m_treeStyle has to live at least as long as the
    // tree.
    XTree->setStyle(m_treeStyle.get());
    // This call creates the selection model and connects it to the tree model. Qt runs direct
    // connections in the order they were made, so the flag above is set before the current node
    // moves; with this line further up it would still be false at that moment.
    XTree->setModel(m_treeModel);
    XTree->setHeaderHidden(true);
    XTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    XTree->setSelectionMode(QAbstractItemView::SingleSelection);
    XTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view measures one row and uses its height for all, which keeps large trees quick. It
    // holds only while no node needs a taller row than the others.
    XTree->setUniformRowHeights(true);
    XTree->setAnimated(false);
    XTree->setRootIsDecorated(true);
    // The selected node is marked only while the tree has the focus.
    QPalette colors = XTree->palette();
    // The selection itself stays. It is only painted in the colours of ordinary background and
    // text, so a node keeps being current while nothing shows it.
    colors.setColor(QPalette::Inactive, QPalette::Highlight, colors.color(QPalette::Inactive, QPalette::Base));
    colors.setColor(QPalette::Inactive, QPalette::HighlightedText, colors.color(QPalette::Inactive, QPalette::Text));
    XTree->setPalette(colors);
    // A node shows its folder's sub-folders as they are when it is opened.
    connect(XTree, &QTreeView::expanded, m_treeModel, &FolderTreeModel::NodeOpened);
    return XTree;
}

// Called from CreateListArea, which puts the bar under the list. The two buttons take their
// picture and behaviour from actions that must exist already.
QWidget* TfrmKorvelMain::CreateStatusBar()
{
    pnlStatus = new QWidget(this);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setFixedHeight(StatusBarHeight);
    QHBoxLayout* row = RowLayout(pnlStatus);
    row->setContentsMargins(2, 1, 2, 1);

    sbtnStatusOrdnerEinAus = CreateSpeedButton("sbtnStatusOrdnerEinAus", pnlStatus);
    sbtnStatusOrdnerEinAus->setFixedSize(StatusButtonSize, StatusButtonSize);
    BindButtonToAction(sbtnStatusOrdnerEinAus, actOrdnerEinAus, {.showCaption = false});
    sbtnAlleAuswaehlen = CreateSpeedButton("sbtnAlleAuswaehlen", pnlStatus);
    sbtnAlleAuswaehlen->setFixedSize(StatusButtonSize, StatusButtonSize);
    BindButtonToAction(sbtnAlleAuswaehlen, actAlleAuswaehlen, {.showCaption = false});

    lblStatusElemente = CreateLabel("lblStatusElemente", QStringLiteral("Elemente"), pnlStatus);
    // The least width keeps the separator behind the count in place while the number of digits
    // changes.
    lblStatusElemente->setMinimumWidth(110);
    lblStatusElementeAusgewaehlt =
        CreateLabel("lblStatusElementeAusgewaehlt", QStringLiteral("Elemente ausgewählt"), pnlStatus);
    // What the last batch or undo did, until the next change.
    lblStatusErgebnis = CreateLabel("lblStatusErgebnis", {}, pnlStatus);
    lblStatusErgebnis->setAccessibleDescription(QStringLiteral("Ergebnis des letzten Umbenennens"));
    // It takes the room the counts leave and never widens the list: a long count would
    // push the splitter and narrow the folder tree.
    lblStatusErgebnis->setMinimumWidth(0);
    lblStatusErgebnis->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblStatusErgebnis->hide();

    row->addWidget(sbtnStatusOrdnerEinAus);
    row->addWidget(sbtnAlleAuswaehlen);
    row->addWidget(SeparatorLine(pnlStatus));
    row->addWidget(lblStatusElemente);
    row->addWidget(SeparatorLine(pnlStatus));
    row->addWidget(lblStatusElementeAusgewaehlt);
    row->addWidget(SeparatorLine(pnlStatus));
    row->addWidget(lblStatusErgebnis, 1);
    return pnlStatus;
}

// Builds the list with its model and columns and sets the status bar below it. The model must be
// attached before the columns are touched, because the header has no sections without it.
QWidget* TfrmKorvelMain::CreateListArea()
{
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("pnlListe"));
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_listModel = new FileListModel(this);
    XFiles = new FileListView(area);
    XFiles->setObjectName(QStringLiteral("XFiles"));
    XFiles->setModel(m_listModel);
    XFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    const ColumnWidthList widths = FittedColumnWidths(*XFiles);
    // Widths go by logical index, the column's number in the model, so they stay right after the
    // move below.
    for (int index = 0; index < ColumnCount; ++index)
        XFiles->header()->resizeSection(index, widths[static_cast<std::size_t>(index)]);
    // The recording date's column stands beside the name, where a narrow list still
    // shows it; it is shown while it is the chosen date.
    XFiles->header()->moveSection(ColumnRecordingDate, ColumnSize);
    m_columnFiller = new ColumnFiller(XFiles, ColumnName);
    m_columnFiller->ShowColumn(ColumnRecordingDate, false);

    column->addWidget(XFiles, 1);
    column->addWidget(CreateStatusBar());
    return area;
}

// A plain widget without the framed panel of the other groups, so the mask field stands directly
// on the panel's background.
QWidget* TfrmKorvelMain::CreateMaskGroup()
{
    auto* group = new QWidget(pnlRechts);
    group->setObjectName(QStringLiteral("pnlMaske"));
    QHBoxLayout* row = RowLayout(group);
    editMaske = CreateButtonEdit("editMaske", {}, ImageClear);
    editMaske->setParent(group);
    editMaskeButton = editMaske->findChild<QAction*>(QStringLiteral("editMaskeButton"));
    QLabel* label = CreateLabel("lblMaske", QStringLiteral("Maske"), group);
    label->setBuddy(editMaske);
    row->addWidget(label);
    row->addWidget(editMaske, 1);
    return group;
}

QWidget* TfrmKorvelMain::CreateOriginalNameGroup()
{
    QFrame* group = CreateGroupPanel("pnlOriginalname");
    QHBoxLayout* row = RowLayout(group, 4);
    sbOrgNameEinf = CreateInsertButton("sbOrgNameEinf", QStringLiteral("Originalname"), ImageOriginalName, group);
    sbOrgNameEntf = CreateRemoveButton("sbOrgNameEntf", group);
    editDateiendung = new QLineEdit(group);
    editDateiendung->setObjectName(QStringLiteral("editDateiendung"));
    // This field has no button and is made without CreateButtonEdit, so the length limit has to be
    // lifted here as well.
    editDateiendung->setMaxLength(std::numeric_limits<int>::max());
    editDateiendung->setFixedWidth(ExtensionEditWidth);
    QLabel* label = CreateLabel("lblDateiendung", QStringLiteral("Endung ändern in:"), group);
    label->setBuddy(editDateiendung);
    row->addWidget(sbOrgNameEinf);
    row->addWidget(sbOrgNameEntf);
    row->addStretch(1);
    row->addWidget(label);
    row->addWidget(editDateiendung);
    return group;
}

QWidget* TfrmKorvelMain::CreateNumberingGroup()
{
    QFrame* group = CreateGroupPanel("pnlNummerierung");
    QHBoxLayout* row = RowLayout(group, 4);
    sbNumEinf = CreateInsertButton("sbNumEinf", QStringLiteral("Nummerierung"), ImageNumbering, group);
    sbNumEntf = CreateRemoveButton("sbNumEntf", group);
    // The range of 0 to 999999 is already set when the size hint is read below, and a spin box
    // derives that hint from its limits. The minimum width therefore has room for six digits even
    // though the field starts at 1.
    seStartnummer = CreateSpinEdit("seStartnummer", 0, 999999, 1);
    seStartnummer->setParent(group);
    seStartnummer->setAlignment(Qt::AlignRight);
    // At least 80, and never less than its digits need in a larger desktop font.
    seStartnummer->setMinimumWidth(std::max(80, seStartnummer->minimumSizeHint().width()));
    QLabel* label = CreateLabel("lblStartnummer", QStringLiteral("beginnen bei:"), group);
    label->setBuddy(seStartnummer);
    row->addWidget(sbNumEinf);
    row->addWidget(sbNumEntf);
    row->addStretch(1);
    row->addWidget(label);
    row->addWidget(seStartnummer);
    return group;
}

// Builds two rows, format above source, then the shift and an information line. Both choices start
// from m_state, so that must be loaded before the layout is made.
QWidget* TfrmKorvelMain::CreateFileDateGroup()
{
    QFrame* group = CreateGroupPanel("pnlDateidatum");
    sbDateiDatumEinf = CreateInsertButton("sbDateiDatumEinf", QStringLiteral("Dateidatum"), ImageFileDate, group);
    sbDateiDatumEntf = CreateRemoveButton("sbDateiDatumEntf", group);
    cbDatumsFormat = new QComboBox(group);
    cbDatumsFormat->setObjectName(QStringLiteral("cbDatumsFormat"));
    cbDatumsFormat->setEditable(false);
    // The items follow the table's order, so an item's index is also the index of its DateFormat.
    // The text is passed with its length and needs no closing zero.
    for (const DateFormat& format : DateFormats)
        cbDatumsFormat->addItem(QString::fromUtf8(format.displayText.data(),
                                                  static_cast<qsizetype>(format.displayText.size())));
    // Must come after the items: in an empty box the index would select nothing, and the first
    // item added would then become the current one.
    cbDatumsFormat->setCurrentIndex(m_state.dateFormatChoice);
    cbDatumsFormat->setMinimumWidth(160);

    // Where the date comes from, under the format it is written in.
    cbDatumsQuelle = new QComboBox(group);
    cbDatumsQuelle->setObjectName(QStringLiteral("cbDatumsQuelle"));
    cbDatumsQuelle->setEditable(false);
    // The order carries meaning: m_state.dateSourceChoice is used as the item's index, so 0 is the
    // date of change and 1 the recording date. Swapping the two lines would swap the meaning of
    // the stored choice.
    cbDatumsQuelle->addItem(QStringLiteral("Änderungsdatum"));
    cbDatumsQuelle->addItem(QStringLiteral("Aufnahmedatum"));
    cbDatumsQuelle->setCurrentIndex(m_state.dateSourceChoice);
    // Only as wide as its longest item: the shift's direction stands beside it.
    cbDatumsQuelle->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbDatumsQuelle->setToolTip(QStringLiteral(
        "Änderungsdatum: wann die Datei zuletzt geändert wurde, wie in der Liste.\n"
        "Aufnahmedatum: wann das Foto oder Video aufgenommen wurde, aus den Daten der Datei.\n"
        "Dateien ohne Aufnahmedatum behalten das Änderungsdatum; die Vorschau markiert sie mit *."));
    QLabel* source = CreateLabel("lblDatumsQuelle", QStringLiteral("Datum:"), group);
    source->setBuddy(cbDatumsQuelle);
    // The shift of the recording date, under its source; shown while it is chosen.
    pnlZeitverschiebung = new RecordingShiftEdit(group);
    pnlZeitverschiebung->setVisible(false);
    lblDatumsQuelleInfo = CreateLabel("lblDatumsQuelleInfo", {}, group);
    // Wrapped rather than cut where large counts or a large font need a second line; it
    // never widens the panel.
    lblDatumsQuelleInfo->setWordWrap(true);

    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    auto* format = new QHBoxLayout;
    format->setSpacing(4);
    format->addWidget(sbDateiDatumEinf);
    format->addWidget(sbDateiDatumEntf);
    format->addStretch(1);
    format->addWidget(cbDatumsFormat);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(4);
    sourceRow->addStretch(1);
    sourceRow->addWidget(source);
    sourceRow->addWidget(cbDatumsQuelle);
    // One control in two places: its head stands beside the source, the remainder in the row
    // below. The layout makes the head a child of the group, so it is no longer hidden simply by
    // being inside pnlZeitverschiebung.
    sourceRow->addWidget(pnlZeitverschiebung->Head());
    column->addLayout(format);
    column->addLayout(sourceRow);
    column->addWidget(pnlZeitverschiebung);
    column->addWidget(lblDatumsQuelleInfo);
    return group;
}

QWidget* TfrmKorvelMain::CreateSearchReplaceGroup()
{
    QFrame* group = CreateGroupPanel("pnlSuchErsetz");
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setSpacing(4);
    editSuche = CreateButtonEdit("editSuche", {}, ImageClear);
    editSuche->setParent(group);
    editSucheButton = editSuche->findChild<QAction*>(QStringLiteral("editSucheButton"));
    editErsetze = CreateButtonEdit("editErsetze", {}, ImageClear);
    editErsetze->setParent(group);
    editErsetzeButton = editErsetze->findChild<QAction*>(QStringLiteral("editErsetzeButton"));
    QLabel* search = CreateLabel("lblSuche", QStringLiteral("In Dateinamen suchen nach:"), group);
    search->setBuddy(editSuche);
    QLabel* replace = CreateLabel("lblErsetze", QStringLiteral("und ersetzen durch:"), group);
    replace->setBuddy(editErsetze);
    // Each label beside its field: the panel leaves the height to the preview.
    grid->addWidget(search, 0, 0);
    grid->addWidget(editSuche, 0, 1);
    grid->addWidget(replace, 1, 0);
    grid->addWidget(editErsetze, 1, 1);
    // Only the second column stretches: the labels keep their natural width and both fields begin
    // at the same edge and share the remaining width.
    grid->setColumnStretch(1, 1);
    return group;
}

QWidget* TfrmKorvelMain::CreateRangeGroup()
{
    QFrame* group = CreateGroupPanel("pnlVonBis");
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setSpacing(4);
    seErsetzeVonPos = CreatePositionEdit("seErsetzeVonPos", 0, 0);
    seErsetzeVonPos->setParent(group);
    seErsetzeBisPos = CreatePositionEdit("seErsetzeBisPos", 0, 0);
    seErsetzeBisPos->setParent(group);
    editTeilErsetzen = CreateButtonEdit("editTeilErsetzen", {}, ImageClear);
    editTeilErsetzen->setParent(group);
    editTeilErsetzenButton = editTeilErsetzen->findChild<QAction*>(QStringLiteral("editTeilErsetzenButton"));
    QLabel* from = CreateLabel("lblErsetzeVonPos", QStringLiteral("von Pos:"), group);
    from->setBuddy(seErsetzeVonPos);
    QLabel* to = CreateLabel("lblErsetzeBisPos", QStringLiteral("bis Pos:"), group);
    to->setBuddy(seErsetzeBisPos);
    QLabel* text = CreateLabel("lblTeilErsetzen", QStringLiteral("ersetzen durch:"), group);
    text->setBuddy(editTeilErsetzen);
    grid->addWidget(from, 0, 0);
    grid->addWidget(seErsetzeVonPos, 0, 1);
    grid->addWidget(to, 0, 2);
    grid->addWidget(seErsetzeBisPos, 0, 3);
    grid->addWidget(text, 1, 0);
    // Spans columns 1 to 3, so the text field ends flush with the second position box above it.
    // The equal stretch of columns 1 and 3 keeps the two boxes the same width.
    grid->addWidget(editTeilErsetzen, 1, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return group;
}

QWidget* TfrmKorvelMain::CreateMoveGroup()
{
    QFrame* group = CreateGroupPanel("pnlVonBisVerschieben");
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setSpacing(4);
    seVerschiebeVonPos = CreatePositionEdit("seVerschiebeVonPos", 0, 0);
    seVerschiebeVonPos->setParent(group);
    seVerschiebeBisPos = CreatePositionEdit("seVerschiebeBisPos", 0, 0);
    seVerschiebeBisPos->setParent(group);
    // The target starts at 1 and cannot go below it, while the two boxes before it also accept 0.
    seVerschiebeNachPos = CreatePositionEdit("seVerschiebeNachPos", 1, 1);
    seVerschiebeNachPos->setParent(group);
    sbVerschiebePosLoeschen = CreateSpeedButton("sbVerschiebePosLoeschen", group);
    sbVerschiebePosLoeschen->setFixedSize(SmallButtonSize, SmallButtonSize);
    BindButtonToAction(sbVerschiebePosLoeschen, actFilterLoeschen,
                       {.showCaption = false, .showHint = false, .followEnabled = false});
    QLabel* from = CreateLabel("lblVerschiebeVonPos", QStringLiteral("von Pos:"), group);
    from->setBuddy(seVerschiebeVonPos);
    QLabel* to = CreateLabel("lblVerschiebeBisPos", QStringLiteral("bis Pos:"), group);
    to->setBuddy(seVerschiebeBisPos);
    QLabel* target = CreateLabel("lblVerschiebeNachPos", QStringLiteral("verschieben nach Pos:"), group);
    target->setBuddy(seVerschiebeNachPos);
    grid->addWidget(from, 0, 0);
    grid->addWidget(seVerschiebeVonPos, 0, 1);
    grid->addWidget(to, 0, 2);
    grid->addWidget(seVerschiebeBisPos, 0, 3);
    grid->addWidget(sbVerschiebePosLoeschen, 0, 4);
    // The long label covers columns 0 and 1, which puts the target box in column 3, directly under
    // the end position.
    grid->addWidget(target, 1, 0, 1, 2);
    grid->addWidget(seVerschiebeNachPos, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return group;
}

// Stacks the caption, the preview and the line with the check's findings. Only the preview
// stretches, so extra height turns into more visible rows.
QWidget* TfrmKorvelMain::CreatePreviewGroup()
{
    auto* group = new QWidget(pnlRechts);
    group->setObjectName(QStringLiteral("pnlVorschau"));
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    memVorschau = new PreviewView(group);
    memVorschau->setObjectName(QStringLiteral("memVorschau"));
    // The view gets a plain pointer while m_previewRows keeps the ownership, so the rows must
    // exist before this function runs.
    memVorschau->SetContent(m_previewRows.get());
    // At this point the check label and the buttons at the foot are not made yet, so the function
    // may rely only on the preview and what was built before it.
    ShowPreviewHint();
    QLabel* label = CreateLabel("lblVorschau", QStringLiteral("Vorschau"), group);
    label->setBuddy(memVorschau);
    // What the tests of Umbenennen find in the new names.
    lblVorschauPruefung = CreateLabel("lblVorschauPruefung", {}, group);
    // Wrapping makes the height of the group depend on its width. InputsFirst asks for exactly
    // that when it works out the preview's least height.
    lblVorschauPruefung->setWordWrap(true);
    lblVorschauPruefung->setAccessibleDescription(QStringLiteral("Prüfung der neuen Namen"));
    column->addWidget(label);
    column->addWidget(memVorschau, 1);
    column->addWidget(lblVorschauPruefung);
    const int frame = 2 * memVorschau->frameWidth();
    // Room for the horizontal scroll bar is included, or it would cover the last row when it
    // appears. With rows of 18, a frame of 1 on each side and a bar of 17, the minimum is 108 + 2
    // + 17 = 127. InputsFirst sees this value through the group's layout.
    memVorschau->setMinimumHeight(LeastPreviewRows * memVorschau->RowHeight() + frame +
                                  memVorschau->horizontalScrollBar()->sizeHint().height());
    return group;
}

QWidget* TfrmKorvelMain::CreateBottomRow()
{
    pnlUnten = new QWidget(pnlRechts);
    pnlUnten->setObjectName(QStringLiteral("pnlUnten"));
    QHBoxLayout* row = RowLayout(pnlUnten);
    row->setSpacing(6);
    // Reads pnlUnten as parent, so the panel has to be assigned before the first call. Caption and
    // behaviour come from the action.
    auto makeButton = [this](const char* name, QAction* action) {
        auto* button = new QPushButton(pnlUnten);
        button->setObjectName(QString::fromLatin1(name));
        // In a QDialog, push buttons are auto-default, and Enter in an input field would press one
        // of them. Switched off, Enter in a field does not start a button's action.
        button->setAutoDefault(false);
        BindButtonToAction(button, action, {.showHint = false});
        return button;
    };
    bbUmbenennen = makeButton("bbUmbenennen", actUmbenennen);
    bbZurueknehmen = makeButton("bbZurueknehmen", actZuruecknehmen);
    bbBeenden = makeButton("bbBeenden", actBeenden);
    row->addWidget(bbUmbenennen, 1);
    row->addWidget(bbZurueknehmen, 1);
    row->addWidget(bbBeenden, 1);
    return pnlUnten;
}

// The order of steps matters here: pnlRechts first, since the groups take it as parent; then the
// filled content into the scroll area; then the panel's layout; and last the two sizing helpers,
// which read all of these.
QWidget* TfrmKorvelMain::CreateRightPanel()
{
    pnlRechts = new QWidget(this);
    pnlRechts->setObjectName(QStringLiteral("pnlRechts"));
    // On a short screen (a large scale on a small one) the inputs scroll; the preview
    // keeps its rows and the buttons at the foot stay in sight.
    auto* inputs = new InputsScrollArea(pnlRechts);
    inputs->setObjectName(QStringLiteral("pnlEingaben"));
    inputs->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width and can exceed only its height. Without this it
    // would keep its own size and leave a gap or be cut off at the side.
    inputs->setWidgetResizable(true);
    // The scroll area is no stop of its own for Tab; the focus goes straight to the controls in
    // it.
    inputs->setFocusPolicy(Qt::NoFocus);
    // Sideways scrolling is never needed, because PanelFitsInputs keeps the panel at least as wide
    // as the inputs.
    inputs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(inputs);
    content->setObjectName(QStringLiteral("pnlEingabenInhalt"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 6, 6, 0);
    column->setSpacing(4);
    column->addWidget(CreateMaskGroup());
    column->addWidget(CreateOriginalNameGroup());
    column->addWidget(CreateNumberingGroup());
    column->addWidget(CreateFileDateGroup());
    column->addWidget(CreateSearchReplaceGroup());
    column->addWidget(CreateRangeGroup());
    column->addWidget(CreateMoveGroup());
    // Takes up spare height below the last group, so the groups stay together at the top instead
    // of spreading out.
    column->addStretch(1);
    // Comes after the layout is in place, as QScrollArea requires, and hands the content over to
    // the scroll area. The helpers created further down depend on widget() returning it.
    inputs->setWidget(content);
    // A control that takes the focus comes into sight, however it took it (a click, Tab,
    // or the program moving the focus), also on a screen too short for all inputs.
    connect(qApp, &QApplication::focusChanged, inputs, [inputs, content](QWidget*, QWidget* now) {
        // The new focus widget is null when the program loses the focus altogether, for example on
        // a switch to another window. A focus outside the inputs leaves their scroll position
        // alone.
        if (now != nullptr && content->isAncestorOf(now))
            inputs->ensureWidgetVisible(now);
    });

    QWidget* preview = CreatePreviewGroup();
    auto* panel = new QVBoxLayout(pnlRechts);
    panel->setContentsMargins(0, 0, 0, 6);
    panel->setSpacing(4);
    panel->addWidget(inputs);
    // Only the preview has a stretch factor, so it receives the height that the inputs' minimum
    // and the buttons leave over.
    panel->addWidget(preview, 1);
    panel->addWidget(CreateBottomRow());
    new InputsFirst(pnlRechts, inputs, preview, pnlUnten);
    // Matches the 6 pixels at the sides of the inputs' column, so the edges line up. The panel's
    // own layout has no side margins, which lets the scroll bar sit at the very edge.
    preview->setContentsMargins(6, 0, 6, 0);
    pnlUnten->setContentsMargins(6, 0, 6, 0);
    new PanelFitsInputs(pnlRechts, inputs);
    return pnlRechts;
}

// Assembles the whole window and is meant to run once, as it installs the window's only layout.
// The left side holds the top bar above an inner splitter of tree and list; an outer splitter sets
// the right panel beside it.
void TfrmKorvelMain::LayOutWindow()
{
    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("pnlLinks"));
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    leftColumn->addWidget(CreateTopBar());

    Splitter = new QSplitter(Qt::Horizontal, left);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(SplitterWidth);
    // Dragging the handle stops at a side's minimum width instead of folding the tree or the list
    // away.
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(CreateTree());
    Splitter->addWidget(CreateListArea());
    // Index 0 is the tree and 1 the list, in the order they were added. When the window grows, the
    // list takes the additional width and the tree keeps its own.
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    // At the design width the list gets what is left: 1000 - 370 - 250 - 2 = 378. These are
    // starting sizes, which the splitter adapts to the width it really has.
    Splitter->setSizes({TreeWidth, DesignWidth - RightPanelWidth - TreeWidth - SplitterWidth});
    leftColumn->addWidget(Splitter, 1);

    SplitterRechts = new PanelSplitter(DesignWidth, RightPanelWidth, this);
    SplitterRechts->setObjectName(QStringLiteral("SplitterRechts"));
    SplitterRechts->setHandleWidth(SplitterWidth + 2);
    SplitterRechts->addWidget(left);
    SplitterRechts->addWidget(CreateRightPanel());
    // Set after both sides are in the splitter, so that there is a panel to give the width to.
    SplitterRechts->SetPanelWidth(RightPanelWidth);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(SplitterRechts, 1);
}

// Chains the controls for the Tab key from the top bar through tree, list and inputs to the
// buttons. It needs LayOutWindow to have run, since it reads the members filled there. A control
// added to the window has to be entered here too, or its place in the chain is left to the order
// of creation.
void TfrmKorvelMain::SetKeyboardOrder()
{
    std::vector<QWidget*> order = {
        sbPfad, editFilterMaske, sbFilterMaskeLoeschen, tbarMenuBtnMenu, XTree, XFiles,
        sbtnStatusOrdnerEinAus, sbtnAlleAuswaehlen, editMaske, sbOrgNameEinf, sbOrgNameEntf, editDateiendung,
        sbNumEinf, sbNumEntf, seStartnummer, sbDateiDatumEinf, sbDateiDatumEntf, cbDatumsFormat, cbDatumsQuelle};
    // The shift's fields are asked for rather than listed, and follow directly after the date
    // source they belong to. While hidden they keep their place and Tab passes over them.
    const std::vector<QWidget*> shift = pnlZeitverschiebung->Inputs();
    order.insert(order.end(), shift.begin(), shift.end());
    order.insert(order.end(), {editSuche, editErsetze, seErsetzeVonPos, seErsetzeBisPos, editTeilErsetzen,
                               seVerschiebeVonPos, seVerschiebeBisPos, seVerschiebeNachPos, sbVerschiebePosLoeschen,
                               memVorschau, bbUmbenennen, bbZurueknehmen, bbBeenden});
    // Each call places the second widget right behind the first, so the pairs must overlap and run
    // from front to back: sbPfad to editFilterMaske, then editFilterMaske to
    // sbFilterMaskeLoeschen, and so on. The loop starts at 1 because every step looks back at the
    // entry before.
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

}  // namespace korvel
