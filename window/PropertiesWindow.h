#pragma once

#include <QDialog>
#include <string>

namespace korvel {

// The program's own read-only properties window of an entry, for desktops whose file
// manager offers no properties dialog.
class PropertiesWindow : public QDialog {
    Q_OBJECT
public:
    PropertiesWindow(const std::string& path, QWidget* parent = nullptr);
};

}  // namespace korvel
