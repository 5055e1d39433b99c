/*
 * Mirrors an action on buttons and menu entries. Its look is copied once when bound and again
 * whenever the action emits changed, while a click travels the other way and triggers the action,
 * so its handlers serve every control bound to it. Each connection has the object it acts on as
 * receiver, so Qt drops it when either end is destroyed.
 */
#include "window/ActionBinding.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

namespace korvel {

namespace {

void ShowActionOnButton(QAbstractButton* button, const QAction* action, const ButtonBinding& binding)
{
    button->setText(binding.showCaption ? action->text() : QString());
    button->setIcon(action->icon());
    button->setToolTip(binding.showHint ? ActionHint(action) : QString());
    if (binding.followEnabled)
        button->setEnabled(action->isEnabled());
    button->setProperty(HelpKeywordProperty, action->property(HelpKeywordProperty));
}

}  // namespace

// The key stands after a tab, where a menu shows an entry's shortcut. The entry itself
// carries none: a second shortcut for the same key would compete with the window's
// action, and Qt then runs neither.
QString MenuEntryText(const QString& caption, const QKeySequence& shortcut)
{
    if (shortcut.isEmpty())
        return caption;
    return caption + QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
}

QString MenuEntryCaption(const QAction* entry)
{
    // "Umbenennen\tStrg+U" gives "Umbenennen"; a text without a tab comes back whole.
    return entry->text().section(QLatin1Char('\t'), 0, 0);
}

QString ActionHint(const QAction* action)
{
    return action->statusTip();
}

void SetActionHint(QAction* action, const QString& hint)
{
    action->setStatusTip(hint);
    // Without a hint the tool tip falls back to the action's text, while the status tip, which
    // ActionHint reads, stays empty.
    action->setToolTip(hint.isEmpty() ? action->text() : hint);
}

void BindButtonToAction(QAbstractButton* button, QAction* action, ButtonBinding binding,
                        std::function<void()> ownClick)
{
    ShowActionOnButton(button, action, binding);
    QObject::connect(action, &QAction::changed, button,
                     [button, action, binding] { ShowActionOnButton(button, action, binding); });
    QObject::connect(button, &QAbstractButton::clicked, action, [action, ownClick = std::move(ownClick)] {
        if (ownClick)
            ownClick();
        action->trigger();
    });
}

QAction* AddMenuEntry(QMenu* menu, const QString& objectName, QAction* action, const QString& ownCaption,
                      bool followEnabled)
{
    // The menu is the parent and deletes the entry; callers get a pointer they do not own.
    auto* entry = new QAction(menu);
    entry->setObjectName(objectName);
    // Captures by value, since the copy held by the connection outlives this call.
    auto show = [entry, action, ownCaption, followEnabled] {
        entry->setText(MenuEntryText(ownCaption.isEmpty() ? action->text() : ownCaption, action->shortcut()));
        entry->setIcon(action->icon());
        if (followEnabled)
            entry->setEnabled(action->isEnabled());
    };
    show();
    QObject::connect(action, &QAction::changed, entry, show);
    QObject::connect(entry, &QAction::triggered, action, [action] { action->trigger(); });
    menu->addAction(entry);
    return entry;
}

QAction* AddMenuSeparator(QMenu* menu, const QString& objectName)
{
    QAction* separator = menu->addSeparator();
    separator->setObjectName(objectName);
    return separator;
}

}  // namespace korvel
