#include "window/RunProgressWindow.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace korvel {

namespace {

// The program speaks German whatever the desktop's locale: 12.345, not 12,345.
QString Grouped(std::size_t count)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(static_cast<qulonglong>(count));
}

QString TitleOf(RunKind kind)
{
    return kind == RunKind::Undo ? QStringLiteral("Zurücknehmen") : QStringLiteral("Umbenennen");
}

constexpr int BarSteps = 1000;

}  // namespace

QString RunProgressText(RunKind kind, const RunProgress& progress)
{
    const QString counts = QStringLiteral("%1 von %2 Dateien").arg(Grouped(progress.done), Grouped(progress.total));
    switch (progress.stage) {
    case RunProgress::Stage::Preparing:
        if (kind == RunKind::Batch)
            return QStringLiteral("Umbenennen: Die neuen Namen werden geprüft …");
        break;
    case RunProgress::Stage::Renaming: break;
    case RunProgress::Stage::GoingBack: return QStringLiteral("Abbrechen: %1 zurückbenannt").arg(counts);
    case RunProgress::Stage::ReadingDates:
        return QStringLiteral("Aufnahmedaten werden gelesen: %1 von %2").arg(Grouped(progress.done), Grouped(progress.total));
    }
    return TitleOf(kind) + QStringLiteral(": ") + counts;
}

RunProgressWindow::RunProgressWindow(RunKind kind, std::size_t files, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("frmFortschritt"));
    setWindowTitle(TitleOf(kind));
    // A title and a close box (which cancels), nothing to minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    lblFortschritt = new QLabel(this);
    lblFortschritt->setObjectName(QStringLiteral("lblFortschritt"));
    pbFortschritt = new QProgressBar(this);
    pbFortschritt->setObjectName(QStringLiteral("pbFortschritt"));
    pbFortschritt->setTextVisible(false);
    lblBeenden = new QLabel(QStringLiteral("Korvel wird beendet, sobald der Vorgang abgeschlossen ist."), this);
    lblBeenden->setObjectName(QStringLiteral("lblBeenden"));
    lblBeenden->setWordWrap(true);
    lblBeenden->hide();
    bbAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    bbAbbrechen->setObjectName(QStringLiteral("bbAbbrechen"));
    connect(bbAbbrechen, &QPushButton::clicked, this, &RunProgressWindow::Cancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbAbbrechen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFortschritt);
    layout->addWidget(pbFortschritt);
    layout->addWidget(lblBeenden);
    layout->addLayout(buttons);
    // The numbers grow while the window is shown; it is as wide as its longest line from
    // the start, in whatever font the desktop gives it.
    const QFontMetrics metrics = lblFortschritt->fontMetrics();
    int widest = 0;
    for (const RunProgress::Stage stage : {RunProgress::Stage::ReadingDates, RunProgress::Stage::Preparing,
                                           RunProgress::Stage::Renaming, RunProgress::Stage::GoingBack})
        widest = std::max(widest, metrics.horizontalAdvance(RunProgressText(kind, {stage, files, files})));
    lblFortschritt->setMinimumWidth(std::max(widest, 360));
}

void RunProgressWindow::Show(const RunProgress& progress)
{
    if (progress == m_shown)
        return;
    m_shown = progress;
    lblFortschritt->setText(RunProgressText(m_kind, progress));
    if (progress.stage == RunProgress::Stage::Preparing && m_kind == RunKind::Batch) {
        pbFortschritt->setRange(0, 0);  // moves to and fro: how long the check takes is not known
        return;
    }
    pbFortschritt->setRange(0, BarSteps);
    const double share = progress.total == 0 ? 0.0 : static_cast<double>(progress.done) / static_cast<double>(progress.total);
    pbFortschritt->setValue(static_cast<int>(share * BarSteps));
}

void RunProgressWindow::SayClosingAfterwards()
{
    lblBeenden->show();
    adjustSize();  // a shown window does not grow by itself for the new line
}

void RunProgressWindow::Cancel()
{
    bbAbbrechen->setEnabled(false);
    emit cancelRequested();
}

// Esc: the run is cancelled, and the window stays until it has gone back.
void RunProgressWindow::reject()
{
    if (bbAbbrechen->isEnabled())
        Cancel();
}

void RunProgressWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    reject();
}

}  // namespace korvel
