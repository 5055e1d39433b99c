#pragma once

#include <QString>
#include <functional>

class QAbstractButton;
class QAction;
class QKeySequence;
class QMenu;

namespace korvel {

// The properties that carry the help keyword and the picture index of an action (and of
// the buttons that show it).
inline constexpr const char* HelpKeywordProperty = "helpKeyword";
inline constexpr const char* ImageIndexProperty = "imageIndex";

struct ButtonBinding {
    bool showCaption = true;
    bool showHint = true;
    // Buttons with an enable rule of their own keep their state when the action changes.
    bool followEnabled = true;
};

// Shows the action on the button (caption, picture, hint, enabled state, help keyword)
// and runs it on a click, after the button's own click handler when it has one.
void BindButtonToAction(QAbstractButton* button, QAction* action, ButtonBinding binding,
                        std::function<void()> ownClick = {});

// A menu entry of its own name that shows the action (caption unless one of its own is
// given, picture, the shortcut's key text, enabled state unless it has its own rule) and
// runs it.
QAction* AddMenuEntry(QMenu* menu, const QString& objectName, QAction* action,
                      const QString& ownCaption = {}, bool followEnabled = true);
QAction* AddMenuSeparator(QMenu* menu, const QString& objectName);

// A menu entry's text: the caption, then a tab and the key in the words of the user's
// desktop ("Strg+U"). The caption alone is the part before the tab.
QString MenuEntryText(const QString& caption, const QKeySequence& shortcut);
QString MenuEntryCaption(const QAction* entry);

// The hint of an action; empty when it has none.
QString ActionHint(const QAction* action);
void SetActionHint(QAction* action, const QString& hint);

}  // namespace korvel
