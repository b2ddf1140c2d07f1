#pragma once

#include <functional>

class QListWidget;

// Calls `handler` whenever a list box is clicked as the original platform
// saw it: the user moves the selection, by mouse or keys, or clicks the name
// already selected, which selects nothing new. The handler lives as long as
// the list.
void onListClick(QListWidget *list, std::function<void()> handler);
