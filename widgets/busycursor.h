#pragma once

// Shows the busy cursor while the interface waits on long work: a decode, a
// turn, a write. Guards nest. Interface thread only.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// The ordinary pointer while the user is asked something in the middle of
// long work, so a message box never shows the busy cursor.
class AskingCursor {
public:
    AskingCursor();
    ~AskingCursor();
    AskingCursor(const AskingCursor &) = delete;
    AskingCursor &operator=(const AskingCursor &) = delete;

private:
    bool replaced = false;
};
