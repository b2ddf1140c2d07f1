// A decoding process that misbehaves on purpose, chosen by what is asked:
// a header is answered soundly, a preview kills the process, a picture of at
// least a size is never answered, a full picture is answered unsoundly.

#include "imaging/external/decodeprotocol.h"

#include <signal.h>
#include <unistd.h>

int main()
{
    while (const auto received = receiveDecodeRequest(3)) {
        ::close(received->second);
        switch (received->first.request.want) {
        case ExternalWant::Header:
            sendDecodeAnswer(3, ExternalPicture {QSize(10, 20), 1, {}, {}});
            break;
        case ExternalWant::Preview:
            ::raise(SIGKILL);
            break;
        case ExternalWant::AtLeast:
            while (true)
                ::pause();
        case ExternalWant::Full:
            sendDecodeAnswer(3, ExternalPicture {QSize(10, 20), 9, {}, {}});
            break;
        }
    }
    return 0;
}
