/*
 * Builds a dialog with the properties of one file or folder, all of it in the constructor: the
 * path is split into name and folder, the properties are read once, and each becomes a row of the
 * form. The values do not follow later changes of the item. An item that no longer exists gets a
 * notice in place of the rows after its folder.
 */
#include "window/PropertiesWindow.h"

#include "filelist/FileList.h"
#include "platform/FileTypes.h"
#include "platform/Shell.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvel {

namespace {

// Walks the nine permission bits from the owner's read bit, 0400, down to 0001, so 0640 gives
// "rw-r-----". Higher bits are left out.
QString PermissionText(unsigned permissions)
{
    static const char letters[] = "rwxrwxrwx";
    QString text;
    for (int bit = 0; bit < 9; ++bit)
        text += (permissions & (0400u >> bit)) ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    return text;
}

QLabel* ValueLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Names can contain anything that looks like markup; left to guess, a QLabel would render
    // "<b>x</b>" as bold text.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

PropertiesWindow::PropertiesWindow(const std::string& path, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEigenschaften"));
    // "/home/a/b.txt" gives the name "b.txt" and the folder "/home/a/", with its slash. A path
    // without a slash is all name.
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    setWindowTitle(QStringLiteral("Eigenschaften von %1").arg(QString::fromUtf8(name)));

    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);
    const ItemProperties item = ReadItemProperties(path);
    form->addRow(QStringLiteral("Name:"), ValueLabel(QString::fromUtf8(name), this));
    form->addRow(QStringLiteral("Ort:"), ValueLabel(QString::fromUtf8(folder), this));
    if (!item.exists) {
        form->addRow(ValueLabel(QStringLiteral("Das Element ist nicht mehr vorhanden."), this));
    } else {
        form->addRow(QStringLiteral("Typ:"),
                     ValueLabel(QString::fromUtf8(LookUpFileType(name, item.isFolder).typeText), this));
        // Both texts go into one arg call, so nothing in the first can be taken for a place marker
        // of the second.
        if (!item.isFolder)
            form->addRow(QStringLiteral("Größe:"),
                         ValueLabel(QStringLiteral("%1 (%2 Bytes)")
                                        .arg(QString::fromUtf8(SizeText(item.size)),
                                             QLocale::system().toString(static_cast<qlonglong>(item.size))),
                                    this));
        form->addRow(QStringLiteral("Geändert:"), ValueLabel(QString::fromUtf8(DateText(item.modificationTime)), this));
        form->addRow(QStringLiteral("Rechte:"), ValueLabel(PermissionText(item.permissions), this));
        form->addRow(QStringLiteral("Besitzer:"),
                     ValueLabel(QString::fromUtf8(item.owner + ":" + item.group), this));
        if (item.isLink)
            form->addRow(ValueLabel(QStringLiteral("Verknüpfung"), this));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    // The Close button has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    column->addWidget(buttons);
}

}  // namespace korvel
