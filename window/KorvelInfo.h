#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace korvel {

// The program information window: the product artwork and a two-line version label on
// a borderless blue panel. Created once, hidden, and shown modally (exec) as often as
// the user asks for it.
class TfrmInfo : public QDialog {
    Q_OBJECT

public:
    // The legal notice starts as the version data's "LegalCopyright"; the main window
    // may hand over its own with setLegalNotice.
    explicit TfrmInfo(QWidget* parent = nullptr);

    void setLegalNotice(const QString& legalNotice);

    // How often the artwork has been resampled to the picture's size so far.
    int resampleCount() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void btnOkClick();

private:
    void CreateControls();
    void FormShow();
    void ResampleArtwork();
    QString VersionText() const;
    void PlaceVersionLabel();
    void PlaceOkButton();
    void CentreOnScreen();

    QImage m_artwork;          // as stored, twice the picture's design size
    QImage m_shownArtwork;     // resampled to the picture's size in device pixels
    int m_resampleCount = 0;
    QString m_legalNotice;

    QWidget* m_shpFussleiste = nullptr;
    QLabel* m_imgHintergrund = nullptr;
    QLabel* m_lblVersion = nullptr;
    QPushButton* m_btnOk = nullptr;
};

}  // namespace korvel
