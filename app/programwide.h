#pragma once

#include <QString>

class TForm1;
class TAboutBox;
class TAboutBox1;
class THistoryForm;

// The values the whole program shares; each is set once at start-up.
extern TForm1 *Form1; // the main window
extern QString ProgramDir; // the folder current at start-up
extern THistoryForm *HistoryForm; // the folder history dialog, never shown
extern TAboutBox *AboutBox; // created at start-up, never shown
extern TAboutBox1 *AboutBox1; // created at start-up, never shown
