#pragma once

class QCoreApplication;

namespace korvel {

// Installs Qt's own German texts (buttons of message boxes, the edit fields' context
// menus, key names such as "Strg"), whatever the user's locale: the program speaks
// German only, and a German window with English system texts reads as broken. False
// when the translation file is missing; Qt then keeps its English texts.
bool InstallGermanQtTranslations(QCoreApplication& application);

}  // namespace korvel
