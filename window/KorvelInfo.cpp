/*
 * Shows a fixed-size, frameless panel with artwork, a version label and an OK button. The widgets
 * are made once in the constructor; each showing by the program runs FormShow, which refreshes the
 * text, places the label and button and centres the window before it appears. The scaled artwork
 * is kept between showings and made anew only for a different pixel size.
 */
#include "window/KorvelInfo.h"

#include "platform/ImageResampler.h"
#include "platform/VersionInfo.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace korvel {

namespace {

// Design sizes at 96 DPI; Qt's high-DPI scaling takes them to the screen.
constexpr int kClientWidth = 760;
// The footer starts at 410 - 75 = 335, and the picture ends at 45 + 200 = 245. With the gap of 8
// above the footer, the label has the 82 units from 245 to 327.
constexpr int kClientHeight = 410;
constexpr int kFooterHeight = 75;
constexpr QRect kPictureRect(40, 45, 660, 200);
constexpr int kLabelGapAboveFooter = 8;
constexpr int kButtonMargin = 20;
constexpr int kButtonMinimumWidth = 60;

const QColor kBackground(0, 145, 204);
const QColor kFooter(219, 227, 226);

// The maker's details shown in the label (fictitious).
const QString kWebAddress = QStringLiteral("www.tindel-software.example");
const QString kContactName = QStringLiteral("Tindel Software");
const QString kStreet = QStringLiteral("Lindenweg 12");
const QString kTown = QStringLiteral("79098 Freiburg");

QWidget* MakeFooter(QWidget* parent)
{
    auto* footer = new QWidget(parent);
    footer->setObjectName(QStringLiteral("shpFussleiste"));
    QPalette palette = footer->palette();
    palette.setColor(QPalette::Window, kFooter);
    footer->setPalette(palette);
    // A plain child widget does not fill its own background by default, so the palette colour
    // would not show without this.
    footer->setAutoFillBackground(true);
    footer->setGeometry(0, kClientHeight - kFooterHeight, kClientWidth, kFooterHeight);
    return footer;
}

// The label does not scale its contents, so ResampleArtwork has to deliver a pixmap that fits this
// rectangle exactly.
QLabel* MakePicture(QWidget* parent)
{
    auto* picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("imgHintergrund"));
    picture->setGeometry(kPictureRect);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return picture;
}

QLabel* MakeVersionLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lblVersion"));
    // Keeps a legal notice with markup characters from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

}  // namespace

TfrmInfo::TfrmInfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_artwork(QStringLiteral(":/info/banner.png"))
    , m_legalNotice(QString::fromStdString(GetVersionString("LegalCopyright")))
{
    setObjectName(QStringLiteral("frmInfo"));
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    CreateControls();
}

// Later siblings are stacked above earlier ones. The footer is opaque and the OK button lies over
// it, so the footer has to be created first.
void TfrmInfo::CreateControls()
{
    m_shpFussleiste = MakeFooter(this);
    m_imgHintergrund = MakePicture(this);
    m_lblVersion = MakeVersionLabel(this);
    m_btnOk = new QPushButton(QStringLiteral("OK"), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setDefault(true);
    connect(m_btnOk, &QPushButton::clicked, this, &TfrmInfo::btnOkClick);
}

// Only stores the text; the label takes it up at the next showing, when FormShow builds the
// version text.
void TfrmInfo::setLegalNotice(const QString& legalNotice)
{
    m_legalNotice = legalNotice;
}

int TfrmInfo::resampleCount() const
{
    return m_resampleCount;
}

void TfrmInfo::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system (e.g. un-minimising);
    // the window's own showing is the one that counts.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TfrmInfo::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), kBackground);
}

// The text has to be set before PlaceVersionLabel, which measures the label by it.
void TfrmInfo::FormShow()
{
    ResampleArtwork();
    m_lblVersion->setText(VersionText());
    PlaceVersionLabel();
    PlaceOkButton();
    CentreOnScreen();
    m_btnOk->setFocus();
}

// The picture shows the artwork pixel for pixel; it is resampled only when the
// picture's size in device pixels changes (the first showing, or a screen of another
// DPI). The stored original stays, so a later size is made from the full artwork.
void TfrmInfo::ResampleArtwork()
{
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 1.5 the 660 x 200 picture needs 990 x 300 pixels.
    const QSize target(qRound(m_imgHintergrund->width() * ratio), qRound(m_imgHintergrund->height() * ratio));
    // Before the first showing m_shownArtwork is empty, so its size differs and the picture is
    // made.
    if (m_shownArtwork.size() != target) {
        m_shownArtwork = ResampleLanczos3(m_artwork, target);
        // QImage copies share their pixels, so equal addresses mean the artwork itself came back
        // and no resampling is counted.
        if (m_shownArtwork.constBits() != m_artwork.constBits())
            ++m_resampleCount;
        QPixmap pixmap = QPixmap::fromImage(m_shownArtwork);
        // Makes Qt draw the 990 x 300 pixels from above at 660 x 200 units; otherwise the label
        // would cut the picture off.
        pixmap.setDevicePixelRatio(ratio);
        m_imgHintergrund->setPixmap(pixmap);
    }
}

// An empty legal notice leaves its place blank, with both separators still around it.
QString TfrmInfo::VersionText() const
{
    const QString sep = QStringLiteral(" - ");
    return QStringLiteral("Version ") + QString::fromStdString(GetFileVersionText(4)) + sep + m_legalNotice
        + sep + kWebAddress + QStringLiteral("\r\n") + kContactName + sep + kStreet + sep + kTown;
}

// Centres the label over the footer. A label of 400 x 32 lands at left (760 - 400) / 2 = 180 and
// top 335 - 8 - 32 = 295.
void TfrmInfo::PlaceVersionLabel()
{
    m_lblVersion->adjustSize();
    const QRect footer = m_shpFussleiste->geometry();
    const int left = footer.left() + (footer.width() - m_lblVersion->width()) / 2;
    const int top = footer.top() - kLabelGapAboveFooter - m_lblVersion->height();
    m_lblVersion->move(left, top);
}

// Anchors the button to the lower right corner. A hint of 45 x 25 is widened to 60, giving left
// 760 - 20 - 60 = 680 and top 410 - 20 - 25 = 365.
void TfrmInfo::PlaceOkButton()
{
    const QSize hint = m_btnOk->sizeHint();
    const int width = std::max(hint.width(), kButtonMinimumWidth);
    m_btnOk->setGeometry(kClientWidth - kButtonMargin - width, kClientHeight - kButtonMargin - hint.height(),
                         width, hint.height());
}

// Uses the middle of the parent's screen, not of the parent itself, and the full screen area
// including any panels. Without a screen the window stays where it is.
void TfrmInfo::CentreOnScreen()
{
    const QScreen* shown = parentWidget() ? parentWidget()->screen() : screen();
    if (shown == nullptr)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(shown->geometry().center());
    move(frame.topLeft());
}

// Hides the window and ends exec with Accepted; the object stays and can be shown again.
void TfrmInfo::btnOkClick()
{
    accept();
}

}  // namespace korvel
