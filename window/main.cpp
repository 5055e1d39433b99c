#include "window/KorvelMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tindel"));
    QApplication::setApplicationName(QStringLiteral("Korvel"));
    korvel::TfrmKorvelMain window;
    window.show();
    return QApplication::exec();
}
