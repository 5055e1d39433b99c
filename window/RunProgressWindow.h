#pragma once

#include "engine/RunControl.h"
#include "engine/RunJournal.h"

#include <QDialog>
#include <QString>
#include <cstddef>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace korvel {

// "Umbenennen: 12.345 von 100.000 Dateien": the line the progress window shows for a
// run of that kind at that point, numbers grouped the German way.
QString RunProgressText(RunKind kind, const RunProgress& progress);

// The small window that shows how far a long batch or undo is and offers "Abbrechen".
// Its own close box and Esc ask for the cancel too; the window itself stays until the
// run has ended.
class RunProgressWindow : public QDialog {
    Q_OBJECT
public:
    // `files`: how many files the run renames, so the window is wide enough for its longest line.
    RunProgressWindow(RunKind kind, std::size_t files, QWidget* parent);

    // The run's progress; given before the window is first shown, and as the run goes.
    void Show(const RunProgress& progress);
    // The main window is to close once the run has ended.
    void SayClosingAfterwards();

signals:
    void cancelRequested();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Cancel();

    RunKind m_kind;
    QLabel* lblFortschritt = nullptr;
    QProgressBar* pbFortschritt = nullptr;
    QLabel* lblBeenden = nullptr;
    QPushButton* bbAbbrechen = nullptr;
    std::optional<RunProgress> m_shown;
};

}  // namespace korvel
