#pragma once

class QAbstractItemView;

// Gives every item of a list the same designed height in pixels, whatever
// its font and style would make of it.
void setItemHeight(QAbstractItemView *view, int pixels);
