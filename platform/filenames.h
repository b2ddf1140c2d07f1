#pragma once

#include <QString>

// Upper-cases the ASCII letters only, so a file's extension is judged the
// same way under every locale (a Turkish "ico" stays "ICO").
inline QString asciiUpper(QString text)
{
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return text;
}
