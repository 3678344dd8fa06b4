#pragma once

class QApplication;
class QWidget;

namespace tavomi {

class Session;

// The program's name, version, icon and font (also for tools that show its forms), and Qt's own
// Chinese texts for the standard dialogs (message box buttons, file dialogs, the print preview).
// Returns false when Qt's zh_CN catalogue is not installed (the dialogs then speak English).
bool setUpApplication(QApplication &app);

// Copies the default report templates that are missing from the program folder's zcfrf/.
void installDefaultTemplates();
// Opens the session from the connection settings and creates or checks the schema.
// Throws Error with the driver's text when the database cannot be opened.
void openDatabase(Session &session);

class SingleInstance;

// The single-instance guard of the program folder: true when this copy may run. Otherwise the
// running copy of the same folder is asked to raise its window and the warning says that this
// one ends (quiet: on stderr instead of a box).
bool claimProgramFolder(SingleInstance &guard, bool quiet = false);

// What a second start of the same folder does to the running copy: the window in use comes to
// the front, restored when minimized: a form or box open over the main window, the main window,
// or before it shows (welcome, login) the box on screen.
void bringToFront(QWidget *mainWindow);

// The program: single instance, session, main window, message loop.
int runApplication(int argc, char **argv);

} // namespace tavomi
