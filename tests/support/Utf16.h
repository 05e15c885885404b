#pragma once
// Text built from UTF-16 code units, for the ones a string literal cannot hold
// (unpaired surrogates) or hides (controls, noncharacters).

#include <QString>

#include <initializer_list>

inline QString utf16(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t u : units)
        s += QChar(u);
    return s;
}
