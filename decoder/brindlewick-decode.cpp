// The decoding process: decodes pictures of the formats whose libraries
// the viewer does not trust with its own memory, one request at a time on
// the socket it was given (descriptor 3). Started by the viewer, never by
// hand; `--limits` tells which of its limits hold here.

#include "decoder/sandbox.h"
#include "decoder/serve.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    enterSandbox();
    if (argc > 1 && std::strcmp(argv[1], "--limits") == 0) {
        for (const QString &line : heldLimits())
            std::printf("%s\n", qPrintable(line));
        return 0;
    }
    serveRequests(3);
    return 0;
}
