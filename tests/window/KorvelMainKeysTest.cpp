#include "KorvelMainFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <map>
#include <QTimer>

namespace korvel::test {
namespace {

class KeysTest : public KorvelMainTest {
protected:
    void SetUp() override
    {
        KorvelMainTest::SetUp();
        CreateFile("a.txt");
        CreateFile("b.txt");
        Open();
    }

    // Every command enabled: a row selected, a mask with a number, something to undo.
    void EnableEveryCommand()
    {
        if (window->SelectedCount() == 0)
            List()->selectionModel()->select(List()->model()->index(0, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Mask()->setText(QStringLiteral("x[#]"));
        Filter()->setText(QStringLiteral("*"));
        Action("actZuruecknehmen")->setEnabled(true);
        window->ActionListUpdate();
    }

    // The controls a user can put the keyboard focus in.
    std::vector<QWidget*> FocusableControls() const
    {
        std::vector<QWidget*> controls;
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->window() == window.get() && widget->isVisible() && widget->isEnabled() &&
                widget->focusPolicy() != Qt::NoFocus && widget->focusProxy() == nullptr)
                controls.push_back(widget);
        return controls;
    }
};

// Counts the window's close requests and refuses them, so one window serves every case.
class CloseCounter : public QObject {
public:
    int closes = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        ++closes;
        event->ignore();
        return true;
    }
};

TEST_F(KeysTest, EveryCommandKeyWorksFromEveryFocusableControl)
{
    m_answer = TaskButtonNo;  // the rename question is answered No: nothing is renamed
    struct Key {
        const char* action;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {
        {"actUmbenennen", Qt::Key_U, Qt::ControlModifier},
        {"actAlleAuswaehlen", Qt::Key_A, Qt::ControlModifier},
        {"actZuruecknehmen", Qt::Key_Z, Qt::ControlModifier},
        {"actOrdnerEinAus", Qt::Key_O, Qt::ControlModifier},
        {"actBeenden", Qt::Key_Escape, Qt::NoModifier},
    };
    CloseCounter closes;
    window->installEventFilter(&closes);
    std::map<std::string, int> triggered;
    for (const Key& key : keys)
        QObject::connect(Action(key.action), &QAction::triggered, window.get(), [&triggered, &key] {
            ++triggered[key.action];
        });

    EnableEveryCommand();
    const std::vector<QWidget*> controls = FocusableControls();
    ASSERT_GE(controls.size(), 20u);
    for (QWidget* control : controls) {
        const std::string name = control->objectName().toStdString();
        for (const Key& key : keys) {
            EnableEveryCommand();
            control->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), control) << name;
            triggered.clear();
            const int closesBefore = closes.closes;
            QTest::keyClick(control, key.key, key.modifiers);
            EXPECT_EQ(triggered[key.action], 1) << key.action << " from " << name;
            if (key.key == Qt::Key_Escape) {
                EXPECT_EQ(closes.closes, closesBefore + 1) << "Esc from " << name;
            }
        }
    }
    window->removeEventFilter(&closes);
}

// Esc closes the window only when nothing else takes it: an open list, menu or popup
// closes first and the window stays.
TEST_F(KeysTest, EscClosesAnOpenPopupBeforeTheWindow)
{
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"date format list", [this] {
             auto* formats = Find<QComboBox>("cbDatumsFormat");
             formats->setFocus();
             QTest::keyClick(formats, Qt::Key_Down, Qt::AltModifier);
         }},
        {"menu of the menu button", [this] { Find<QToolButton>("tbarMenuBtnMenu")->showMenu(); }},
        {"context menu of the list", [this] { Find<QMenu>("popXFiles")->popup(window->mapToGlobal(QPoint(300, 200))); }},
    };
    for (const Case& c : cases) {
        QTimer::singleShot(0, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr) << c.name;
            // As X delivers it: to the popup's own window, which holds the keyboard.
            QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.name;
        });
        c.open();
        QTest::qWait(20);
        EXPECT_TRUE(window->isVisible()) << c.name << ": the Esc went to the popup";
    }
    QTest::keyClick(Mask(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible()) << "an Esc that nothing took closes the window";
}

// The edit fields' own menus keep every entry, but show no Strg+Z and no Strg+A beside
// them: in this window those keys run Zurücknehmen and Alles auswählen. Other keys
// (Strg+C) still show. The fields of the spin boxes too.
TEST_F(KeysTest, EditMenusShowNoKeyThatRunsAWindowCommand)
{
    for (const char* name : {"editMaske", "editFilterMaske", "seStartnummer"}) {
        SCOPED_TRACE(name);
        QWidget* control = Find<QWidget>(name);
        QLineEdit* field = qobject_cast<QLineEdit*>(control);
        if (field == nullptr)
            field = control->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->setText(QStringLiteral("12"));
        QStringList entries;
        QTimer::singleShot(50, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    if (!action->isSeparator())
                        entries << action->text() + QStringLiteral("|") + action->shortcut().toString();
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(field, &event);
        QTest::qWait(100);  // a field's menu pops up without waiting, a spin box's waits
        ASSERT_FALSE(entries.isEmpty()) << "the menu opened";
        const QString all = entries.join(QStringLiteral("\n"));
        EXPECT_TRUE(all.contains(QStringLiteral("Rückgängig"))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("Alles auswählen"))) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("Strg+Z"))) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("Strg+A"))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("Strg+C"))) << all.toStdString();
    }
}

}  // namespace
}  // namespace korvel::test
