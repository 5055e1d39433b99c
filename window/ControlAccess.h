#pragma once

class QWidget;

namespace korvel {

// How the main window's controls are reached without a mouse and what a screen reader
// calls them, kept apart from the layout that builds them:
// - every control gets an accessible name that says what it does (and a description
//   where the name alone says too little); a name the control already has is kept;
// - a button that shows its command's picture only is named, and renamed, by that
//   command's caption;
// - the labels of the rename panel get their Alt mnemonics, the date format list (which
//   has no label) a key of its own, and Strg+L puts the focus into the mask;
// - the status bar is told to a screen reader as one, so its counts are read out when
//   they change.
// Controls are found by their object names, after the layout has built them all.
void SetUpControlAccess(QWidget& window);

// What the status bar and the drop-downs are to a screen reader. Qt fixes a control's
// accessible interface the first time it reports a change, which its controls do while
// they are made, so this comes after the application object and before the first
// control; a second call changes nothing.
void InstallAccessibleInterfaces();

}  // namespace korvel
