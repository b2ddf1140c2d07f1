#pragma once

#include "app/commandline.h"

class TForm1;
class TFormPreViews;

// Opens the browser in photo mode, as the photo button does, and moves it
// to `place` once it has completed its mode switch. The switch goes to the
// folder stored in "filedir"; the place is applied right after it, in the
// same tick of the browser's timer, so the place wins and nothing else is
// painted in between.
void openBrowserAt(TForm1 &form, const StartPlace &place);

// Moves an open browser to `place`: the folder as if opened in the folder
// list, then the file as if chosen in the file list.
void showPlace(TFormPreViews &browser, const StartPlace &place);
