/*
 * Answers a parsed command line by the kind of its request: it either tells the caller to go on to
 * the window or writes one text and returns an exit status. The help and version texts are built
 * as whole strings and go to out, while a refused option is explained on err. The usage line is
 * shared by the help and the refusal, so both show the same call.
 */
#include "window/CommandLineAnswer.h"

#include "platform/VersionInfo.h"

#include <ostream>

namespace korvel {

namespace {

constexpr int UsageErrorStatus = 2;

constexpr const char* Usage = "Aufruf: korvel [OPTION …] [--] [DATEI|ORDNER …]\n";

}  // namespace

std::string CommandLineHelpText()
{
    return std::string(Usage) +
           "\n"
           "Korvel benennt viele Dateien eines Ordners in einem Durchgang um: nach einer Maske\n"
           "mit laufender Nummer, altem Namen und Datum, mit Suchen und Ersetzen, mit Vorschau\n"
           "und Zurücknehmen.\n"
           "\n"
           "Ohne Angabe zeigt Korvel Ihren persönlichen Ordner. Mit Namen zeigt es den Ordner\n"
           "des ersten und wählt dort alle genannten Einträge aus. Ein Ordner ohne „/“ am Ende\n"
           "wird in seinem übergeordneten Ordner ausgewählt, mit „/“ am Ende wird er gezeigt.\n"
           "\n"
           "Optionen:\n"
           "  -h, --help       diese Hilfe zeigen und beenden\n"
           "  -v, --version    Version zeigen und beenden\n"
           "  --               alles Folgende sind Namen, auch wenn sie mit „-“ beginnen\n"
           "\n"
           "Die üblichen Optionen von Qt gelten ebenfalls, etwa -style NAME oder -reverse.\n"
           "\n"
           "Dateien:\n"
           "  ~/.config/Tindel/Korvel.conf     Einstellungen\n"
           "  ~/.local/state/Tindel/Korvel/    Protokolle laufender Durchgänge und der Verlauf\n"
           "\n"
           "Mehr dazu: „man korvel“ und „Hilfe“ im Menü des Programms.\n";
}

std::string CommandLineVersionText()
{
    return GetVersionString("ProductName") + " " + GetFileVersionText(4) + "\n" +
           GetVersionString("LegalCopyright") + "\n";
}

std::optional<int> AnswerWithoutWindow(const CommandLineRequest& request, std::ostream& out, std::ostream& err)
{
    switch (request.kind) {
    case CommandLineRequest::Kind::Run:
        // Empty is not the same as 0: empty means go on and open the window, 0 means the answer is
        // given and the program can end.
        return std::nullopt;
    case CommandLineRequest::Kind::Help:
        // Flushing comes before the test of the stream, because a failed write, such as to a full
        // disk, may show only when the buffer is emptied. The status is then 1.
        out << CommandLineHelpText() << std::flush;
        return out ? 0 : 1;
    case CommandLineRequest::Kind::Version:
        out << CommandLineVersionText() << std::flush;
        return out ? 0 : 1;
    case CommandLineRequest::Kind::Refused:
        // Leaves the switch for the refusal below, the one kind that writes to err.
        break;
    }
    if (request.missingValue)
        err << "korvel: Die Option „" << request.refusedArgument << "“ braucht einen Wert.\n";
    else
        err << "korvel: Unbekannte Option „" << request.refusedArgument << "“.\n";
    err << Usage
        << "Namen, die mit „-“ beginnen, gehören hinter „--“. Mehr mit „korvel --help“.\n"
        << std::flush;
    return UsageErrorStatus;
}

}  // namespace korvel
