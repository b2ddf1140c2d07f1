/*
 * Defines the program-wide globals; until assigned, the pointers are null and the folder empty.
 */
#include "app/programwide.h"

TForm1 *Form1 = nullptr;
QString ProgramDir;
THistoryForm *HistoryForm = nullptr;
TAboutBox *AboutBox = nullptr;
TAboutBox1 *AboutBox1 = nullptr;
