#include "window/PositionSpinBox.h"

#include <QScopedValueRollback>

namespace korvel {

PositionSpinBox::PositionSpinBox(QWidget* parent) : QSpinBox(parent)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(TypingPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &PositionSpinBox::FinishTyping);
    connect(this, &QSpinBox::valueChanged, this, &PositionSpinBox::OnValueChanged);
    // Enter and leaving the field.
    connect(this, &QAbstractSpinBox::editingFinished, this, &PositionSpinBox::FinishTyping);
}

void PositionSpinBox::keyPressEvent(QKeyEvent* event)
{
    const QScopedValueRollback typing(m_typing, true);
    QSpinBox::keyPressEvent(event);
}

// The arrow keys and Page Up/Down reach here from keyPressEvent, the buttons and the
// wheel directly: a step gives a finished value.
void PositionSpinBox::stepBy(int steps)
{
    const QScopedValueRollback typing(m_typing, false);
    QSpinBox::stepBy(steps);
}

void PositionSpinBox::OnValueChanged()
{
    if (m_typing) {
        m_unfinished = true;
        m_pause.start();
        emit valueTyped();
        return;
    }
    m_unfinished = false;
    m_pause.stop();
    emit valueFinished();
}

void PositionSpinBox::FinishPendingInput()
{
    // A text being edited that is a valid number becomes the value first.
    if (hasAcceptableInput())
        interpretText();
    FinishTyping();
}

void PositionSpinBox::FinishTyping()
{
    m_pause.stop();
    if (!std::exchange(m_unfinished, false))
        return;
    emit valueFinished();
}

}  // namespace korvel
