/*
 * Turns the inputs of the rename panel into one RenameSettings value and keeps the preview in step
 * with them. The change handlers pass no values along: they first bring fields or m_state in
 * order, then call RefreshPreview, and CurrentRenameSettings reads the widgets afresh when it is
 * called. Buttons that clear or fill a field rely on the field's own change signal to reach the
 * same handlers as typing does. The connections need the widgets to exist already, so
 * ConnectPanelHandlers has to come after their creation.
 */
#include "window/KorvelMain.h"

#include "window/FileListModel.h"
#include "window/PositionSpinBox.h"
#include "window/RecordingDateFeed.h"
#include "window/RecordingShiftEdit.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <utility>

namespace korvel {

namespace {

// Inserting, removing and the date check in editMaskeChange share these texts, so a changed
// spelling has to be made here alone on the panel's side.
const QString NumberPlaceholder = QStringLiteral("[#]");
const QString NamePlaceholder = QStringLiteral("[$]");
const QString DatePlaceholder = QStringLiteral("[&]");

// The result is UTF-8, so its size counts bytes and not characters: "ä" takes two.
std::string Utf8(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

}  // namespace

RenameSettings TfrmKorvelMain::CurrentRenameSettings() const
{
    RenameSettings settings;
    settings.mask = Utf8(editMaske);
    settings.startNumber = seStartnummer->value();
    const int format = cbDatumsFormat->currentIndex();
    // A combo box without a current entry reports -1; that and an index past the end of
    // DateFormats both fall back to entry 0, so the index always lies in the table as long as the
    // table is not empty.
    settings.dateFormatIndex = format >= 0 && format < static_cast<int>(DateFormats.size()) ? format : 0;
    settings.recordingDate = RecordingDatesChosen();
    settings.newExtension = Utf8(editDateiendung);
    settings.searchText = Utf8(editSuche);
    settings.replaceText = Utf8(editErsetze);
    settings.rangeFrom = seErsetzeVonPos->value();
    settings.rangeTo = seErsetzeBisPos->value();
    settings.rangeText = Utf8(editTeilErsetzen);
    settings.moveFrom = seVerschiebeVonPos->value();
    settings.moveTo = seVerschiebeBisPos->value();
    settings.moveTarget = seVerschiebeNachPos->value();
    return settings;
}

// ---- The mask --------------------------------------------------------------------------

void TfrmKorvelMain::editMaskeChange()
{
    // The date hint counts the rows without a recording date only while the mask takes
    // the date; the count walks every selected row, so it is made when that changes.
    const bool takesDate = editMaske->text().contains(DatePlaceholder);
    // The exchange stores the new state and yields the old one in a single step. Completing "[&"
    // to "[&]" turns false into true and updates the hint; the next letter finds true on both
    // sides and skips the count.
    if (std::exchange(m_maskTakesDate, takesDate) != takesDate)
        ShowDateSourceInfo();
    RefreshPreview();
}

void TfrmKorvelMain::editMaskeEnter()
{
    // With the whole word selected, the first key typed replaces it. Any other mask, even "name",
    // keeps its caret and selection.
    if (editMaske->text() == QLatin1String("Name"))
        editMaske->selectAll();
}

void TfrmKorvelMain::editMaskeButtonClick()
{
    // Clearing a mask that held text runs editMaskeChange, which also notes that the date
    // placeholder has gone. An empty mask sends no signal.
    editMaske->clear();
    editMaske->setFocus();
}

// Positions here are QString (UTF-16) positions throughout: the caret, the selection
// and the insertion all count the same units, so a character outside the Basic
// Multilingual Plane before the caret moves nothing out of place.
void TfrmKorvelMain::InsertPlaceholder(const QString& placeholder)
{
    QString text = editMaske->text();
    int caret = editMaske->cursorPosition();
    // The selection has to be read before setText, which drops it. With "Name" fully selected, the
    // caret becomes 0, the word is removed and the placeholder takes its place.
    if (editMaske->hasSelectedText()) {
        caret = editMaske->selectionStart();
        text.remove(caret, editMaske->selectionLength());
    }
    text.insert(caret, placeholder);
    editMaske->setText(text);
    editMaske->setFocus();
    // setText leaves the caret at the end, so it is placed last. Inserting "[#]" into "ab" at
    // caret 1 gives "a[#]b" with the caret at 1 + 3 = 4, right behind the placeholder.
    editMaske->setCursorPosition(caret + static_cast<int>(placeholder.size()));
}

void TfrmKorvelMain::RemovePlaceholder(const QString& placeholder)
{
    QString text = editMaske->text();
    // Removes every occurrence, wherever the caret stands. A mask without the placeholder stays
    // equal, so setText then sends no change signal.
    text.remove(placeholder);
    editMaske->setText(text);
    editMaske->setFocus();
    editMaske->end(false);
}

void TfrmKorvelMain::sbNumEinfClick() { InsertPlaceholder(NumberPlaceholder); }
void TfrmKorvelMain::sbOrgNameEinfClick() { InsertPlaceholder(NamePlaceholder); }
void TfrmKorvelMain::sbDateiDatumEinfClick() { InsertPlaceholder(DatePlaceholder); }
void TfrmKorvelMain::sbNumEntfClick() { RemovePlaceholder(NumberPlaceholder); }
void TfrmKorvelMain::sbOrgNameEntfClick() { RemovePlaceholder(NamePlaceholder); }
void TfrmKorvelMain::sbDateiDatumEntfClick() { RemovePlaceholder(DatePlaceholder); }

// ---- The other inputs ------------------------------------------------------------------

void TfrmKorvelMain::editDateiendungChange() { RefreshPreview(); }
void TfrmKorvelMain::seStartnummerChange() { RefreshPreview(); }

void TfrmKorvelMain::cbDatumsFormatChange()
{
    m_state.dateFormatChoice = cbDatumsFormat->currentIndex();
    RefreshPreview();
}

void TfrmKorvelMain::cbDatumsQuelleChange()
{
    const int index = cbDatumsQuelle->currentIndex();
    // Whatever is not the recording entry, including -1 for no entry, counts as the modification
    // date. The choice is stored before the calls below, so they run with the new state.
    m_state.dateSourceChoice = index == DateSourceRecording ? DateSourceRecording : DateSourceModification;
    if (RecordingDatesChosen()) {
        AskForRecordingDatesOfSelection();
        ReadRecordingDatesOfWholeList();
    } else {
        m_recordingDates->Stop();
    }
    ShowRecordingDateControls();
    ShowDateSourceInfo();
    RefreshPreview();
}

void TfrmKorvelMain::editSucheChange() { RefreshPreview(); }

void TfrmKorvelMain::editSucheButtonClick()
{
    editSuche->clear();
    editSuche->setFocus();
}

void TfrmKorvelMain::editErsetzeChange() { RefreshPreview(); }

void TfrmKorvelMain::editErsetzeButtonClick()
{
    editErsetze->clear();
    editErsetze->setFocus();
}

// The pair rules keep "von" at most "bis". Setting the other field runs that field's
// own handler, which finds the pair in order and refreshes once more.
void TfrmKorvelMain::seErsetzeVonPosChange()
{
    // The field just changed wins. With 2 to 4 and "von" set to 6, "bis" follows to 6; its handler
    // finds 6 and 6, and because the comparison is strict it does not set "von" back, which ends
    // the mutual calls.
    if (seErsetzeBisPos->value() < seErsetzeVonPos->value())
        seErsetzeBisPos->setValue(seErsetzeVonPos->value());
    RefreshPreview();
}

void TfrmKorvelMain::seErsetzeBisPosChange()
{
    // Here "bis" wins: 6 to 9 with "bis" set to 4 becomes 4 to 4.
    if (seErsetzeVonPos->value() > seErsetzeBisPos->value())
        seErsetzeVonPos->setValue(seErsetzeBisPos->value());
    RefreshPreview();
}

void TfrmKorvelMain::editTeilErsetzenChange() { RefreshPreview(); }

void TfrmKorvelMain::editTeilErsetzenButtonClick()
{
    // Starting with "von" keeps the pair in order at each step: 3 to 7 becomes 0 to 7, then 0 to
    // 0.
    seErsetzeVonPos->setValue(0);
    seErsetzeBisPos->setValue(0);
    editTeilErsetzen->clear();
    editTeilErsetzen->setFocus();
}

void TfrmKorvelMain::seVerschiebeVonPosChange()
{
    if (seVerschiebeBisPos->value() < seVerschiebeVonPos->value())
        seVerschiebeBisPos->setValue(seVerschiebeVonPos->value());
    RefreshPreview();
}

void TfrmKorvelMain::seVerschiebeBisPosChange()
{
    if (seVerschiebeVonPos->value() > seVerschiebeBisPos->value())
        seVerschiebeVonPos->setValue(seVerschiebeBisPos->value());
    RefreshPreview();
}

void TfrmKorvelMain::actFilterLoeschenExecute()
{
    // Puts the move fields back to 0, 0 and target 1; the search, replace and range fields keep
    // their contents.
    seVerschiebeVonPos->setValue(0);
    seVerschiebeBisPos->setValue(0);
    seVerschiebeNachPos->setValue(1);
}

// ---- Wiring ----------------------------------------------------------------------------

void TfrmKorvelMain::ConnectPanelHandlers()
{
    auto onText = [this](QLineEdit* edit, void (TfrmKorvelMain::*handler)()) {
        connect(edit, &QLineEdit::textChanged, this, handler);
    };
    auto onValue = [this](QSpinBox* spin, void (TfrmKorvelMain::*handler)()) {
        connect(spin, &QSpinBox::valueChanged, this, handler);
    };
    // The pair rules take a position once it is finished; while a number is being typed
    // the preview follows every digit.
    auto onPosition = [this](PositionSpinBox* spin, void (TfrmKorvelMain::*handler)()) {
        // Applying the pair rule to each digit would spoil the other field: with "von" at 5,
        // typing 12 into "bis" passes through 1 and would pull "von" down to 1. Until the number
        // is finished, the preview may therefore meet a range whose start lies above its end.
        connect(spin, &PositionSpinBox::valueFinished, this, handler);
        connect(spin, &PositionSpinBox::valueTyped, this, &TfrmKorvelMain::RefreshPreview);
    };
    auto onClick = [this](QToolButton* button, void (TfrmKorvelMain::*handler)()) {
        connect(button, &QToolButton::clicked, this, handler);
    };
    auto onTrigger = [this](QAction* action, void (TfrmKorvelMain::*handler)()) {
        connect(action, &QAction::triggered, this, handler);
    };
    onText(editMaske, &TfrmKorvelMain::editMaskeChange);
    onTrigger(editMaskeButton, &TfrmKorvelMain::editMaskeButtonClick);
    onClick(sbNumEinf, &TfrmKorvelMain::sbNumEinfClick);
    onClick(sbOrgNameEinf, &TfrmKorvelMain::sbOrgNameEinfClick);
    onClick(sbDateiDatumEinf, &TfrmKorvelMain::sbDateiDatumEinfClick);
    onClick(sbNumEntf, &TfrmKorvelMain::sbNumEntfClick);
    onClick(sbOrgNameEntf, &TfrmKorvelMain::sbOrgNameEntfClick);
    onClick(sbDateiDatumEntf, &TfrmKorvelMain::sbDateiDatumEntfClick);
    onText(editDateiendung, &TfrmKorvelMain::editDateiendungChange);
    // The start number belongs to no pair, so its handler can run on every value change.
    onValue(seStartnummer, &TfrmKorvelMain::seStartnummerChange);
    connect(cbDatumsFormat, &QComboBox::currentIndexChanged, this, &TfrmKorvelMain::cbDatumsFormatChange);
    connect(cbDatumsQuelle, &QComboBox::currentIndexChanged, this, &TfrmKorvelMain::cbDatumsQuelleChange);
    connect(pnlZeitverschiebung, &RecordingShiftEdit::minutesChanged, this, &TfrmKorvelMain::ZeitverschiebungChange);
    onText(editSuche, &TfrmKorvelMain::editSucheChange);
    onTrigger(editSucheButton, &TfrmKorvelMain::editSucheButtonClick);
    onText(editErsetze, &TfrmKorvelMain::editErsetzeChange);
    onTrigger(editErsetzeButton, &TfrmKorvelMain::editErsetzeButtonClick);
    onPosition(seErsetzeVonPos, &TfrmKorvelMain::seErsetzeVonPosChange);
    onPosition(seErsetzeBisPos, &TfrmKorvelMain::seErsetzeBisPosChange);
    onText(editTeilErsetzen, &TfrmKorvelMain::editTeilErsetzenChange);
    onTrigger(editTeilErsetzenButton, &TfrmKorvelMain::editTeilErsetzenButtonClick);
    onPosition(seVerschiebeVonPos, &TfrmKorvelMain::seVerschiebeVonPosChange);
    onPosition(seVerschiebeBisPos, &TfrmKorvelMain::seVerschiebeBisPosChange);
    // The target field shares the range's "bis" handler, whose pair rule has nothing to
    // do for it; what is left is the refresh.
    onPosition(seVerschiebeNachPos, &TfrmKorvelMain::seErsetzeBisPosChange);
}

}  // namespace korvel
