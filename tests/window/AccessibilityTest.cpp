#include "KorvelMainFixture.h"

#include "window/ActionBinding.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMetaEnum>
#include <QShortcut>
#include <map>
#include <set>

namespace korvel::test {
namespace {

// What a screen reader finds of a control: its role, its name and the object behind it
// (for the pieces Qt makes itself, such as an edit field's button, its parent's name).
struct Found {
    QAccessible::Role role;
    QString name;
    std::string objectName;
};

// The roles a user works with; each must say what it is for.
bool Operated(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// The objectName that leads a developer to the control.
std::string NameOfObject(const QObject* object)
{
    std::string path;
    for (; object; object = object->parent()) {
        if (!object->objectName().isEmpty())
            return object->objectName().toStdString() + path;
        path = "/" + std::string(object->metaObject()->className()) + path;
    }
    return path;
}

// The tree of the window as the accessibility bridge walks it, hidden controls
// included, as the bridge lists them; the rows of lists and trees and the entries of
// drop-downs are their content, not controls.
void Walk(QAccessibleInterface* node, std::vector<Found>& found)
{
    if (!node || !node->isValid())
        return;
    const QAccessible::Role role = node->role();
    if (Operated(role))
        found.push_back({role, node->text(QAccessible::Name).trimmed(), NameOfObject(node->object())});
    if (role == QAccessible::List || role == QAccessible::Tree || role == QAccessible::Table ||
        role == QAccessible::ComboBox)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        Walk(node->child(i), found);
}

class AccessibilityTest : public KorvelMainTest {
protected:
    void SetUp() override
    {
        KorvelMainTest::SetUp();
        CreateFile("a.jpg");
        CreateFile("b.jpg");
        Open();
    }

    std::vector<Found> Controls() const
    {
        std::vector<Found> found;
        Walk(QAccessible::queryAccessibleInterface(window.get()), found);
        return found;
    }

    // The fields of the window a user types or chooses in.
    std::vector<QWidget*> Fields() const
    {
        std::vector<QWidget*> fields;
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->isVisible() && widget->focusPolicy() != Qt::NoFocus && widget->focusProxy() == nullptr &&
                (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                 qobject_cast<QComboBox*>(widget) || widget->objectName() == QLatin1String("memVorschau")))
                fields.push_back(widget);
        return fields;
    }
};

TEST_F(AccessibilityTest, EveryControlHasANameOfItsOwn)
{
    const std::vector<Found> controls = Controls();
    ASSERT_GE(controls.size(), 30u) << "the walk missed the window's controls";
    std::map<QString, std::string> owners;
    for (const Found& control : controls) {
        EXPECT_FALSE(control.name.isEmpty())
            << control.objectName << " (" << QMetaEnum::fromType<QAccessible::Role>().valueToKey(control.role)
            << ") has no name";
        if (control.name.isEmpty())
            continue;
        const auto [first, fresh] = owners.emplace(control.name, control.objectName);
        EXPECT_TRUE(fresh) << control.objectName << " and " << first->second << " are both called \""
                           << control.name.toStdString() << "\"";
    }
}

TEST_F(AccessibilityTest, FieldsAreNamedByWhatTheyHoldNotByTheirValue)
{
    struct Case {
        const char* control;
        const char* name;
    };
    const Case cases[] = {
        {"cbDatumsFormat", "Datumsformat"},
        {"cbDatumsQuelle", "Datum"},
        {"cbZeitverschiebungRichtung", "Zeitverschiebung: Richtung"},
        {"seZeitverschiebungTage", "Zeitverschiebung: Tage"},
        {"seZeitverschiebungStunden", "Zeitverschiebung: Stunden"},
        {"seZeitverschiebungMinuten", "Zeitverschiebung: Minuten"},
        {"seErsetzeVonPos", "Ersetzen: von Position"},
        {"seErsetzeBisPos", "Ersetzen: bis Position"},
        {"seVerschiebeVonPos", "Verschieben: von Position"},
        {"seVerschiebeBisPos", "Verschieben: bis Position"},
        {"seVerschiebeNachPos", "Verschieben: nach Position"},
        {"XFiles", "Dateiliste"},
        {"XTree", "Ordnerbaum"},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(Find<QWidget>(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        EXPECT_EQ(control->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.control;
    }
    // A picture-only button speaks its command's caption, also after it changed.
    auto* toggle = Find<QAbstractButton>("sbtnStatusOrdnerEinAus");
    const QString before = toggle->accessibleName();
    Action("actOrdnerEinAus")->trigger();
    EXPECT_NE(toggle->accessibleName(), before);
    EXPECT_EQ(toggle->accessibleName(), Action("actOrdnerEinAus")->text());
}

// Alt+letter reaches every field; no two controls share a letter.
TEST_F(AccessibilityTest, AltLettersReachEveryFieldWithoutClashes)
{
    // With the recording date chosen, so that the fields of its shift are there too.
    Find<QComboBox>("cbDatumsQuelle")->setCurrentIndex(DateSourceRecording);
    std::map<QKeySequence, std::string> owners;
    auto claim = [&owners](const QKeySequence& key, const QObject* owner) {
        if (key.isEmpty())
            return;
        const auto [first, fresh] = owners.emplace(key, NameOfObject(owner));
        EXPECT_TRUE(fresh) << key.toString().toStdString() << " belongs to " << first->second << " and "
                           << NameOfObject(owner);
    };
    // A label without a buddy shows "&" as it is (a path may hold one).
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisible() && label->buddy())
            claim(QKeySequence::mnemonic(label->text()), label);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisible())
            claim(QKeySequence::mnemonic(button->text()), button);
    for (QShortcut* key : window->findChildren<QShortcut*>())
        if (key->key()[0].keyboardModifiers() == Qt::AltModifier)
            claim(key->key(), key);

    std::set<QWidget*> reached;
    for (int letter = Qt::Key_A; letter <= Qt::Key_Z; ++letter) {
        List()->setFocus();
        QTest::keyClick(List(), static_cast<Qt::Key>(letter), Qt::AltModifier);
        reached.insert(QApplication::focusWidget());
    }
    for (QWidget* field : Fields())
        EXPECT_TRUE(reached.count(field)) << NameOfObject(field) << " is reached by no Alt+letter";
    EXPECT_EQ(Find<QLabel>("lblMaske")->buddy(), Mask());
    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), Mask());
}

TEST_F(AccessibilityTest, CtrlLPutsTheFocusIntoTheMaskFromEveryControl)
{
    Mask()->setText(QStringLiteral("Name"));
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisible() || !control->isEnabled() || control->focusPolicy() == Qt::NoFocus ||
            control->focusProxy() != nullptr || control == Mask())
            continue;
        control->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), control) << NameOfObject(control);
        QTest::keyClick(control, Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), Mask()) << "Strg+L from " << NameOfObject(control);
        // Entering the mask selects the text "Name", as every other way in does.
        EXPECT_EQ(Mask()->selectedText(), QStringLiteral("Name")) << "Strg+L from " << NameOfObject(control);
    }
}

TEST_F(AccessibilityTest, HelpShowsItsKeyInTheMenu)
{
    EXPECT_EQ(Find<QAction>("popMenuItemHilfe")->text(),
              QStringLiteral("Hilfe\t") + QKeySequence(Qt::Key_F1).toString(QKeySequence::NativeText));
}

// The counts of the status bar are announced when they change. Qt's QLabel::setText
// tells the accessibility bridge of the new name, but only for a label without an
// accessible name of its own; the offscreen platform has no bridge to catch the event
// with, so the test holds what it depends on: unnamed labels whose name is their current
// text, in a panel that a screen reader knows as the status bar.
TEST_F(AccessibilityTest, StatusCountsAnnounceTheirChange)
{
    CreateFile("c.jpg");
    window->FillListWithFilter();
    ClickRow(RowOf("a.jpg"));
    ClickRow(RowOf("c.jpg"), Qt::ControlModifier);
    const std::pair<const char*, const char*> counts[] = {
        {"lblStatusElemente", "3 Elemente"},
        {"lblStatusElementeAusgewaehlt", "2 Elemente ausgewählt"},
    };
    for (auto [name, text] : counts) {
        auto* label = Find<QLabel>(name);
        EXPECT_TRUE(label->accessibleName().isEmpty()) << name << " would no longer announce its changes";
        QAccessibleInterface* count = QAccessible::queryAccessibleInterface(label);
        EXPECT_EQ(count->text(QAccessible::Name), QString::fromUtf8(text)) << name;
        ASSERT_NE(count->parent(), nullptr) << name;
        EXPECT_EQ(count->parent()->role(), QAccessible::StatusBar) << name;
        EXPECT_EQ(count->parent()->text(QAccessible::Name), QStringLiteral("Statuszeile")) << name;
    }
}

}  // namespace
}  // namespace korvel::test
