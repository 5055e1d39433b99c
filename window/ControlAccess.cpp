#include "window/ControlAccess.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace korvel {

namespace {

struct ControlName {
    const char* control;
    const char* name;
    const char* description = "";
};

// UTF-8 texts; the objectNames are the controls' own.
constexpr ControlName ControlNames[] = {
    {"sbPfad", "Ordner im Dateimanager öffnen"},
    {"editFilterMaske", "Filter", "Nur Namen zeigen, die zum Muster passen, etwa *.jpg; Enter wendet es an"},
    {"sbFilterMaskeLoeschen", "Filter löschen"},
    {"tbarMenuBtnMenu", "Menü"},
    {"XTree", "Ordnerbaum"},
    {"XFiles", "Dateiliste"},
    {"pnlStatus", "Statuszeile"},
    {"editMaske", "Maske", "[#] laufende Nummer, [$] alter Name, [&] Datum"},
    {"sbOrgNameEinf", "Originalname", "[$] an der Schreibmarke in die Maske einfügen"},
    {"sbOrgNameEntf", "Originalname aus Maske löschen"},
    {"editDateiendung", "Endung ändern in"},
    {"sbNumEinf", "Nummerierung", "[#] an der Schreibmarke in die Maske einfügen"},
    {"sbNumEntf", "Nummerierung aus Maske löschen"},
    {"seStartnummer", "beginnen bei", "Startnummer der Nummerierung"},
    {"sbDateiDatumEinf", "Dateidatum", "[&] an der Schreibmarke in die Maske einfügen"},
    {"sbDateiDatumEntf", "Dateidatum aus Maske löschen"},
    {"cbDatumsFormat", "Datumsformat"},
    {"cbDatumsQuelle", "Datum", "Welches Datum [&] einsetzt"},
    {"cbZeitverschiebungRichtung", "Zeitverschiebung: Richtung", "+ verschiebt das Aufnahmedatum später, − früher"},
    {"seZeitverschiebungTage", "Zeitverschiebung: Tage"},
    {"seZeitverschiebungStunden", "Zeitverschiebung: Stunden"},
    {"seZeitverschiebungMinuten", "Zeitverschiebung: Minuten"},
    {"editSuche", "In Dateinamen suchen nach"},
    {"editErsetze", "und ersetzen durch"},
    {"seErsetzeVonPos", "Ersetzen: von Position", "0 schaltet das Ersetzen des Bereichs aus"},
    {"seErsetzeBisPos", "Ersetzen: bis Position"},
    {"editTeilErsetzen", "Ersetzen: neuer Text"},
    {"seVerschiebeVonPos", "Verschieben: von Position", "0 schaltet das Verschieben aus"},
    {"seVerschiebeBisPos", "Verschieben: bis Position"},
    {"seVerschiebeNachPos", "Verschieben: nach Position"},
    {"sbVerschiebePosLoeschen", "Verschieben zurücksetzen"},
    {"memVorschau", "Vorschau", "Jede ausgewählte Datei mit ihrem jetzigen und ihrem neuen Namen"},
    {"SplitterRechts", "Trenner zwischen Liste und Umbenennen"},
};

// The picture-only buttons of the edit fields (Qt makes them, without names of their own).
constexpr ControlName EditButtonNames[] = {
    {"editFilterMaske", "Filter anwenden"},
    {"editMaske", "Maske leeren"},
    {"editSuche", "Suchtext leeren"},
    {"editErsetze", "Ersetzungstext leeren"},
    {"editTeilErsetzen", "Ersetzen des Bereichs ausschalten"},
};

// Buttons that show a command's picture only speak its caption, which can change.
constexpr ControlName ButtonsNamedByCommand[] = {
    {"sbtnStatusOrdnerEinAus", "actOrdnerEinAus"},
    {"sbtnAlleAuswaehlen", "actAlleAuswaehlen"},
};

// Alt+letter of the labels: the letter is marked where it first stands in the label.
struct Mnemonic {
    const char* label;
    char letter;
};
constexpr Mnemonic Mnemonics[] = {
    {"lblSuchMaske", 'F'},       {"lblMaske", 'M'},           {"lblDateiendung", 'E'},
    {"lblStartnummer", 'b'},     {"lblDatumsQuelle", 'D'},    {"lblSuche", 's'},
    {"lblErsetze", 'r'},         {"lblErsetzeVonPos", 'v'},   {"lblErsetzeBisPos", 'i'},
    {"lblTeilErsetzen", 'u'},    {"lblVerschiebeVonPos", 'o'}, {"lblVerschiebeBisPos", 'P'},
    {"lblVerschiebeNachPos", 'a'}, {"lblVorschau", 'c'},     {"lblZeitverschiebung", 'Z'},
    {"lblZeitverschiebungTage", 'g'},
};

// Fields without a label of their own, reached by a key of their own.
struct FieldKey {
    const char* control;
    QKeyCombination key;
};
const FieldKey FieldKeys[] = {
    {"cbDatumsFormat", Qt::ALT | Qt::Key_T},
    {"editMaske", Qt::CTRL | Qt::Key_L},
    // The units of the shift ("Std.", "Min.") have no letter left of their own.
    {"seZeitverschiebungStunden", Qt::ALT | Qt::Key_H},
    {"seZeitverschiebungMinuten", Qt::ALT | Qt::Key_N},
};

template <typename T = QWidget>
T* Child(QWidget& window, const char* name)
{
    return window.findChild<T*>(QString::fromLatin1(name));
}

void NameControl(QWidget& control, const QString& name, const QString& description)
{
    if (control.accessibleName().isEmpty())
        control.setAccessibleName(name);
    if (control.accessibleDescription().isEmpty() && !description.isEmpty())
        control.setAccessibleDescription(description);
}

void NameEditButtons(QWidget& window)
{
    for (const ControlName& entry : EditButtonNames)
        if (auto* edit = Child<QLineEdit>(window, entry.control))
            for (QToolButton* button : edit->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
                NameControl(*button, QString::fromUtf8(entry.name), {});
}

// A tool bar keeps a button for the commands it has no room for, hidden while all fit;
// a screen reader lists it all the same.
void NameToolBarExtensions(QWidget& window)
{
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
            NameControl(*more, QStringLiteral("Weitere Befehle"), {});
}

void NameButtonsByCommand(QWidget& window)
{
    for (const ControlName& entry : ButtonsNamedByCommand) {
        auto* button = Child<QAbstractButton>(window, entry.control);
        auto* action = window.findChild<QAction*>(QString::fromLatin1(entry.name));
        if (!button || !action)
            continue;
        auto follow = [button, action] { button->setAccessibleName(action->text().remove(QLatin1Char('&'))); };
        follow();
        QObject::connect(action, &QAction::changed, button, follow);
    }
}

void MarkMnemonics(QWidget& window)
{
    for (const Mnemonic& entry : Mnemonics) {
        auto* label = Child<QLabel>(window, entry.label);
        if (!label || !label->buddy() || label->text().contains(QLatin1Char('&')))
            continue;
        QString text = label->text();
        const qsizetype at = text.indexOf(QLatin1Char(entry.letter));
        if (at >= 0)
            label->setText(text.insert(at, QLatin1Char('&')));
    }
}

void AddFieldKeys(QWidget& window)
{
    for (const FieldKey& entry : FieldKeys) {
        QWidget* field = Child(window, entry.control);
        if (!field)
            continue;
        auto* key = new QShortcut(QKeySequence(entry.key), &window);
        key->setObjectName(QStringLiteral("key_") + QString::fromLatin1(entry.control));
        QObject::connect(key, &QShortcut::activated, field, [field] { field->setFocus(Qt::ShortcutFocusReason); });
    }
}

// On Linux Qt names a drop-down by its current entry and leaves its label to a
// relation, so the name given to it is never read, and a screen reader's list of
// controls shows "Jahr-Monat-Tag" where it should show "Datumsformat". This one is named
// by its name and tells the entry as its value.
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return Box()->currentText();
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        // Its given name, else its label's text; a drop-down with neither keeps Qt's
        // name, the current entry.
        const QString name = QAccessibleWidget::text(kind);
        return name.isEmpty() ? Box()->currentText() : name;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Box()->view()->isVisible();
        return state;
    }

    // The entries, as Qt's own drop-down shows them.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == Box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return QAccessibleWidget::doAction(action);
        if (Box()->view()->isVisible())
            Box()->hidePopup();
        else
            Box()->showPopup();
    }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

// The status bar is a plain panel to Qt; a screen reader finds and reads it as the
// window's status bar. Drop-downs are named as above.
QAccessibleInterface* InterfaceOf(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (widget->objectName() == QLatin1String("pnlStatus"))
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    // An editable one keeps Qt's interface, which also covers its edit field.
    if (auto* box = qobject_cast<QComboBox*>(widget); box && className == QLatin1String("QComboBox") &&
                                                      !box->isEditable())
        return new NamedComboBox(box);
    return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces()
{
    QAccessible::installFactory(InterfaceOf);
}

void SetUpControlAccess(QWidget& window)
{
    for (const ControlName& entry : ControlNames)
        if (QWidget* control = Child(window, entry.control))
            NameControl(*control, QString::fromUtf8(entry.name), QString::fromUtf8(entry.description));
    NameEditButtons(window);
    NameToolBarExtensions(window);
    NameButtonsByCommand(window);
    MarkMnemonics(window);
    AddFieldKeys(window);
}

}  // namespace korvel
