#include "app/programwide.h"

TForm1 *Form1 = nullptr;
QString ProgramDir;
QDialog *HistoryForm = nullptr;
TAboutBox *AboutBox = nullptr;
TAboutBox1 *AboutBox1 = nullptr;
