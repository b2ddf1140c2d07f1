// A decoding process that misbehaves on purpose, chosen by the format asked
// for: HEIF is answered soundly (a header, or a 2 x 2 picture) but for a
// whole picture, answered unsoundly; RAW kills the process; JPEG XL is never
// answered.

#include "imaging/external/decodeprotocol.h"

#include <signal.h>
#include <unistd.h>

int main()
{
    while (const auto received = receiveDecodeRequest(3)) {
        ::close(received->second);
        const ExternalRequest &request = received->first.request;
        switch (received->first.format) {
        case ExternalFormat::Heif: {
            ExternalPicture picture {QSize(10, 20), 1, {}, {}};
            if (request.want == ExternalWant::Full)
                picture.orientation = 9;
            else if (request.want != ExternalWant::Header)
                picture.image = QImage(2, 2, QImage::Format_RGB32);
            sendDecodeAnswer(3, picture);
            break;
        }
        case ExternalFormat::Raw:
            ::raise(SIGKILL);
            break;
        case ExternalFormat::Jxl:
            while (true)
                ::pause();
        }
    }
    return 0;
}
