#pragma once

#include <QLocale>
#include <QString>

// The suffix of the language-dependent keys of the preset libraries: "_en"
// for English, "_ja" for Japanese, nothing for every other language.
class PresetLanguage
{
public:
    PresetLanguage() = delete;

    // Of the system locale, or of the locale set with setLocale.
    static QString suffix();
    static QString suffixOf(const QLocale &locale);

    // Makes suffix() answer for the given locale instead of the system's.
    static void setLocale(const QLocale &locale);
    static void useSystemLocale();
};
