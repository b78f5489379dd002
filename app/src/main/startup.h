#pragma once

class SysParam;

// Loads the settings; when the file is missing, asks for the machine model.
// 0 when the program may go on, 10 when the first-run dialog was cancelled.
int initializeSettings(SysParam *param);

// The whole run after the application object exists: translation, settings,
// log handler, main window, event loop and the saving of the settings.
// Returns the process's exit code.
int runApplication();
