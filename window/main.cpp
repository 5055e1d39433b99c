#include "platform/CommandLine.h"
#include "window/CommandLineAnswer.h"
#include "window/GermanTranslations.h"
#include "window/KorvelMain.h"
#include "window/TerminationWatch.h"

#include <QApplication>
#include <QIcon>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // --help and --version answer on the terminal, without a display.
    korvel::CommandLineRequest request = korvel::ParseCommandLine(korvel::ProgramArguments(argc, argv));
    if (const std::optional<int> status = korvel::AnswerWithoutWindow(request, std::cout, std::cerr))
        return *status;

    // Qt sees the program's name and its own options only: it would take an option out
    // of the paths too, even one behind "--".
    std::vector<std::string> qtArguments{argv[0]};
    qtArguments.insert(qtArguments.end(), request.qtOptions.begin(), request.qtOptions.end());
    std::vector<char*> qtArgv;
    for (std::string& argument : qtArguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArguments.size());

    // Qt 6 scales every window from its 96-DPI design sizes to the screen by itself.
    QApplication application(qtArgc, qtArgv.data());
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
    window.SetCommandLineArguments(std::move(request.paths));
    window.show();
    return QApplication::exec();
}
