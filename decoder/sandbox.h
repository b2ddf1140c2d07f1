#pragma once

#include <QStringList>

// The limits the decoding process lives under, set before it reads any
// file: a hostile file that takes control of a decoder finds little memory,
// little time, and no way to open a file, a socket or a program.

// Sets every limit the system allows; one that cannot be set is left
// unset, as heldLimits then tells.
void enterSandbox();

// Starts the CPU time of one request.
void limitRequestTime();

// Each limit, tried from inside, with whether it holds: "no files opened:
// held". What `brindlewick-decode --limits` prints.
QStringList heldLimits();
