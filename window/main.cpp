#include "platform/CommandLine.h"
#include "window/GermanTranslations.h"
#include "window/KorvelMain.h"
#include "window/TerminationWatch.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    // Qt 6 scales every window from its 96-DPI design sizes to the screen by itself.
    QApplication application(argc, argv);
    korvel::InstallGermanQtTranslations(application);
    // Desktops match the windows to the installed entry and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("korvel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("korvel")));
    // Creating the main window runs FormCreate and creates the hidden information window.
    // Before the window is shown: its start may ask about runs cut short.
    korvel::TerminationWatch termination;
    korvel::TfrmKorvelMain window;
    QObject::connect(&termination, &korvel::TerminationWatch::requested, &window,
                     &korvel::TfrmKorvelMain::CloseOnSignal);
    // Qt has taken its own options out of argv; the rest are the paths to start with.
    window.SetCommandLineArguments(korvel::ProgramArguments(argc, argv));
    window.show();
    return QApplication::exec();
}
