#pragma once

#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
class QSpinBox;

namespace korvel {

// The shift of the recording dates, for a camera whose clock was wrong (summer time, a
// trip across time zones, a clock never set): a direction and days, hours and minutes.
// Its value is the whole shift in minutes, positive for later. Its caption and direction
// stand in a widget of their own (Head), which the window puts beside the date source,
// so that the shift costs the panel one row; it is shown and hidden with the edit.
class RecordingShiftEdit : public QWidget {
    Q_OBJECT
public:
    static constexpr int MostDays = 36500;
    static constexpr int MostMinutes = (MostDays * 24 + 23) * 60 + 59;

    explicit RecordingShiftEdit(QWidget* parent = nullptr);

    int Minutes() const;
    // Beyond MostMinutes either way is taken as the most there is.
    void SetMinutes(int minutes);
    // Direction, days, hours, minutes: the order the keyboard takes them in.
    std::vector<QWidget*> Inputs() const;
    // "Zeitverschiebung:" and the direction.
    QWidget* Head() const { return m_head; }

    void setVisible(bool visible) override;

signals:
    // Once per change the user makes (or SetMinutes), with the new value.
    void minutesChanged(int minutes);

private:
    void OnPartChanged();

    QWidget* m_head = nullptr;
    QLabel* m_label = nullptr;
    QComboBox* m_direction = nullptr;
    QSpinBox* m_days = nullptr;
    QSpinBox* m_hours = nullptr;
    QSpinBox* m_minutes = nullptr;
    bool m_setting = false;
    int m_last = 0;
};

// The shift as the hints write it: "+ 2 Std.", "− 1 Tag 3 Std. 30 Min."; empty for none.
QString RecordingShiftText(int minutes);

}  // namespace korvel
