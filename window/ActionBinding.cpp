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

QString ActionHint(const QAction* action)
{
    return action->statusTip();
}

void SetActionHint(QAction* action, const QString& hint)
{
    action->setStatusTip(hint);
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
    auto* entry = new QAction(menu);
    entry->setObjectName(objectName);
    // The entry's shortcut is shown in the menu only; the window's action owns the key.
    entry->setShortcutContext(Qt::WidgetShortcut);
    auto show = [entry, action, ownCaption, followEnabled] {
        entry->setText(ownCaption.isEmpty() ? action->text() : ownCaption);
        entry->setIcon(action->icon());
        entry->setShortcut(action->shortcut());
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
