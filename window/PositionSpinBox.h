#pragma once

#include <QSpinBox>
#include <QTimer>

namespace korvel {

// A spin edit for a character position. Its value counts as finished once the user is
// done with it: a step by the arrows, the wheel or Page Up/Down, Enter, leaving the
// field, a pause in typing, or a value set by the program. A number being typed passes
// through its first digits ("13" through "1"); those values are only typed, never
// finished, so that rules that tie one field to another wait for the whole number.
class PositionSpinBox : public QSpinBox {
    Q_OBJECT
public:
    // How long typing may pause before the number typed so far counts as finished.
    static constexpr int TypingPauseMs = 800;

    explicit PositionSpinBox(QWidget* parent = nullptr);

    // The number typed so far counts as finished now, as after a pause in typing.
    void FinishPendingInput();

signals:
    // The value changed while the user types it; a valueFinished follows later.
    void valueTyped();
    // The value is finished: every change not made by typing, at once, and a typed value
    // once typing ends.
    void valueFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void stepBy(int steps) override;

private:
    void OnValueChanged();
    void FinishTyping();

    QTimer m_pause;
    bool m_typing = false;      // inside a key press that may edit the text
    bool m_unfinished = false;  // a typed value waits to be finished
};

}  // namespace korvel
