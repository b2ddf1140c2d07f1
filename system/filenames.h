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

// A file's kind: the upper-cased text after the last "." of its name, or
// the empty text when the name has no ".".
inline QString fileKind(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : asciiUpper(name.mid(dot + 1));
}
