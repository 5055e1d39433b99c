#include "window/RecordingShiftEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <algorithm>
#include <cstdlib>

namespace korvel {

namespace {

const QString Later = QStringLiteral("+");
const QString Earlier = QStringLiteral("\u2212");  // the minus sign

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
    m_direction = new QComboBox(this);
    m_direction->setObjectName(QStringLiteral("cbZeitverschiebungRichtung"));
    m_direction->addItem(Later);
    m_direction->addItem(Earlier);
    m_direction->setToolTip(QStringLiteral("+ verschiebt das Aufnahmedatum später, \u2212 früher."));
    m_label = new QLabel(QStringLiteral("Zeitverschiebung:"), this);
    m_label->setObjectName(QStringLiteral("lblZeitverschiebung"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setBuddy(m_direction);
    m_days = Part(this, "seZeitverschiebungTage", MostDays);
    m_hours = Part(this, "seZeitverschiebungStunden", 23);
    m_minutes = Part(this, "seZeitverschiebungMinuten", 59);
    setToolTip(QStringLiteral("Verschiebt das Aufnahmedatum aller Dateien, etwa wenn die Uhr der Kamera "
                              "falsch ging: Sommerzeit, eine Reise in eine andere Zeitzone, nie gestellt."));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(4);
    first->addStretch(1);
    first->addWidget(m_label);
    first->addWidget(m_direction);
    auto* second = new QHBoxLayout;
    second->setSpacing(4);
    second->addStretch(1);
    second->addWidget(m_days);
    second->addWidget(Unit(this, "lblZeitverschiebungTage", QStringLiteral("Tage"), m_days));
    second->addWidget(m_hours);
    second->addWidget(Unit(this, "lblZeitverschiebungStunden", QStringLiteral("Std."), m_hours));
    second->addWidget(m_minutes);
    second->addWidget(Unit(this, "lblZeitverschiebungMinuten", QStringLiteral("Min."), m_minutes));
    grid->addLayout(first, 0, 0);
    grid->addLayout(second, 1, 0);

    connect(m_direction, &QComboBox::currentIndexChanged, this, &RecordingShiftEdit::OnPartChanged);
    for (QSpinBox* part : {m_days, m_hours, m_minutes})
        connect(part, &QSpinBox::valueChanged, this, &RecordingShiftEdit::OnPartChanged);
}

int RecordingShiftEdit::Minutes() const
{
    const int magnitude = (m_days->value() * 24 + m_hours->value()) * 60 + m_minutes->value();
    return m_direction->currentIndex() == 1 ? -magnitude : magnitude;
}

void RecordingShiftEdit::SetMinutes(int minutes)
{
    minutes = std::clamp(minutes, -MostMinutes, MostMinutes);
    const int magnitude = std::abs(minutes);
    {
        // One change, not one per part.
        m_setting = true;
        m_direction->setCurrentIndex(minutes < 0 ? 1 : 0);
        m_days->setValue(magnitude / (24 * 60));
        m_hours->setValue(magnitude / 60 % 24);
        m_minutes->setValue(magnitude % 60);
        m_setting = false;
    }
    OnPartChanged();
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
    m_last = minutes;
    emit minutesChanged(minutes);
}

QString RecordingShiftText(int minutes)
{
    if (minutes == 0)
        return {};
    const long long magnitude = std::llabs(minutes);
    const long long days = magnitude / (24 * 60);
    const long long hours = magnitude / 60 % 24;
    const long long rest = magnitude % 60;
    QString text = minutes > 0 ? Later : Earlier;
    if (days > 0)
        text += QStringLiteral(" %1 %2").arg(days).arg(days == 1 ? QStringLiteral("Tag") : QStringLiteral("Tage"));
    if (hours > 0)
        text += QStringLiteral(" %1 Std.").arg(hours);
    if (rest > 0)
        text += QStringLiteral(" %1 Min.").arg(rest);
    return text;
}

}  // namespace korvel
