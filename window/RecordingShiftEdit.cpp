/*
 * Turns a direction and three spin boxes into one signed number of minutes and back. A change in
 * any of the four inputs ends in OnPartChanged, which works out the total anew and announces it
 * only when it differs from the last one. SetMinutes fills the inputs with m_setting raised, so
 * the half-filled states stay silent, and then calls OnPartChanged itself.
 */
#include "window/RecordingShiftEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <algorithm>
#include <cstdlib>

namespace korvel {

namespace {

const QString Later = QStringLiteral("+");
const QString Earlier = QStringLiteral("\u2212");  // the minus sign

// The range starts at 0 because the sign lives in the direction alone.
QSpinBox* Part(QWidget* parent, const char* name, int maximum)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(0, maximum);
    spin->setAlignment(Qt::AlignRight);
    return spin;
}

QLabel* Unit(QWidget* parent, const char* name, const QString& caption, QSpinBox* buddy)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

RecordingShiftEdit::RecordingShiftEdit(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlZeitverschiebung"));
    // A child of parent, not of this edit, so setVisible has to carry it along.
    m_head = new QWidget(parent);
    m_head->setObjectName(QStringLiteral("pnlZeitverschiebungRichtung"));
    m_direction = new QComboBox(m_head);
    m_direction->setObjectName(QStringLiteral("cbZeitverschiebungRichtung"));
    // Minutes and SetMinutes rely on this order: index 0 is later, index 1 earlier.
    m_direction->addItem(Later);
    m_direction->addItem(Earlier);
    m_direction->setToolTip(QStringLiteral("+ verschiebt das Aufnahmedatum später, \u2212 früher."));
    m_label = new QLabel(QStringLiteral("Zeitverschiebung:"), m_head);
    m_label->setObjectName(QStringLiteral("lblZeitverschiebung"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setBuddy(m_direction);
    m_days = Part(this, "seZeitverschiebungTage", MostDays);
    m_hours = Part(this, "seZeitverschiebungStunden", 23);
    m_minutes = Part(this, "seZeitverschiebungMinuten", 59);
    setToolTip(QStringLiteral("Verschiebt das Aufnahmedatum aller Dateien, etwa wenn die Uhr der Kamera "
                              "falsch ging: Sommerzeit, eine Reise in eine andere Zeitzone, nie gestellt."));
    m_head->setToolTip(toolTip());

    auto* head = new QHBoxLayout(m_head);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(4);
    head->addWidget(m_label);
    head->addWidget(m_direction);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch(1);
    row->addWidget(m_days);
    row->addWidget(Unit(this, "lblZeitverschiebungTage", QStringLiteral("Tage"), m_days));
    row->addWidget(m_hours);
    row->addWidget(Unit(this, "lblZeitverschiebungStunden", QStringLiteral("Std."), m_hours));
    row->addWidget(m_minutes);
    row->addWidget(Unit(this, "lblZeitverschiebungMinuten", QStringLiteral("Min."), m_minutes));

    // Connected after the combo box is filled and the ranges are set, so that building the edit
    // announces nothing.
    connect(m_direction, &QComboBox::currentIndexChanged, this, &RecordingShiftEdit::OnPartChanged);
    for (QSpinBox* part : {m_days, m_hours, m_minutes})
        connect(part, &QSpinBox::valueChanged, this, &RecordingShiftEdit::OnPartChanged);
}

int RecordingShiftEdit::Minutes() const
{
    // 1 day, 3 hours and 30 minutes give (24 + 3) * 60 + 30 = 1650. With all parts at 0 either
    // direction gives 0, so switching it announces nothing.
    const int magnitude = (m_days->value() * 24 + m_hours->value()) * 60 + m_minutes->value();
    return m_direction->currentIndex() == 1 ? -magnitude : magnitude;
}

void RecordingShiftEdit::SetMinutes(int minutes)
{
    // Clamped before std::abs, which has no result for the smallest int.
    minutes = std::clamp(minutes, -MostMinutes, MostMinutes);
    const int magnitude = std::abs(minutes);
    {
        // One change, not one per part.
        m_setting = true;
        m_direction->setCurrentIndex(minutes < 0 ? 1 : 0);
        // -1650 becomes earlier, 1650 / 1440 = 1 day, 27 % 24 = 3 hours and 30 minutes.
        m_days->setValue(magnitude / (24 * 60));
        m_hours->setValue(magnitude / 60 % 24);
        m_minutes->setValue(magnitude % 60);
        m_setting = false;
    }
    OnPartChanged();
}

// show() and hide() come through here as well, so the head follows them.
void RecordingShiftEdit::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    m_head->setVisible(visible);
}

std::vector<QWidget*> RecordingShiftEdit::Inputs() const
{
    return {m_direction, m_days, m_hours, m_minutes};
}

void RecordingShiftEdit::OnPartChanged()
{
    if (m_setting)
        return;
    const int minutes = Minutes();
    if (minutes == m_last)
        return;
    // Stored before the signal, so that a slot which sets the same value again ends at the
    // comparison above.
    m_last = minutes;
    emit minutesChanged(minutes);
}

QString RecordingShiftText(int minutes)
{
    if (minutes == 0)
        return {};
    // The number is not clamped here; long long holds the magnitude even of the smallest int.
    const long long magnitude = std::llabs(minutes);
    const long long days = magnitude / (24 * 60);
    const long long hours = magnitude / 60 % 24;
    const long long rest = magnitude % 60;
    QString text = minutes > 0 ? Later : Earlier;
    // Parts at 0 are left out: 1500 gives "+ 1 Tag 1 Std." without minutes.
    if (days > 0)
        text += QStringLiteral(" %1 %2").arg(days).arg(days == 1 ? QStringLiteral("Tag") : QStringLiteral("Tage"));
    if (hours > 0)
        text += QStringLiteral(" %1 Std.").arg(hours);
    if (rest > 0)
        text += QStringLiteral(" %1 Min.").arg(rest);
    return text;
}

}  // namespace korvel
