#pragma once

#include "app/commandline.h"

class TForm1;
class TFormPreViews;

// Opens the browser in photo mode, as the photo button does, on `place`
// rather than the folder stored in "filedir": its switch, in the browser's
// next tick, reads only that folder and shows only the file asked for (or
// the folder's first).
void openBrowserAt(TForm1 &form, const StartPlace &place);

// Moves an open browser to `place`: the folder as if opened in the folder
// list, showing the file asked for.
void showPlace(TFormPreViews &browser, const StartPlace &place);
