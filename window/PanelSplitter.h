#pragma once

#include <QSplitter>

namespace korvel {

// The splitter between the list (its first widget) and the rename panel (its second).
// The panel keeps the width the user gave it for a window of the design width, and a
// wider window gives it a third of its extra width on top, so that a larger window
// widens the preview as well as the list. That width for the design width is what is
// stored: a window that opens maximized shows the panel as it was left, without the
// panel growing a little at each start.
class PanelSplitter : public QSplitter {
    Q_OBJECT
public:
    // designWidth: the splitter's width in a window of the design width.
    PanelSplitter(int designWidth, int panelWidth, QWidget* parent = nullptr);

    // The panel's width in a window of the design width.
    void SetPanelWidth(int width);
    int PanelWidth() const { return m_panelWidth; }
    // The width the panel takes in a splitter of this width.
    int PanelWidthAt(int splitterWidth) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FollowHandle();
    void Apply();
    int Extra(int splitterWidth) const;

    int m_designWidth;
    int m_panelWidth;
    bool m_applying = false;
};

}  // namespace korvel
