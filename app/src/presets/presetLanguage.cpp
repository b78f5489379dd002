/*
 * Chooses the key suffix from a locale's language alone, so every English region shares "_en". An
 * override, once set, replaces the system locale for all callers of suffix().
 */
#include "presets/presetLanguage.h"

namespace {

bool localeOverridden = false;
QLocale overrideLocale;

} // namespace

QString PresetLanguage::suffix()
{
    return suffixOf(localeOverridden ? overrideLocale : QLocale::system());
}

QString PresetLanguage::suffixOf(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::English:
        return QStringLiteral("_en");
    case QLocale::Japanese:
        return QStringLiteral("_ja");
    default:
        return QString();
    }
}

void PresetLanguage::setLocale(const QLocale &locale)
{
    overrideLocale = locale;
    localeOverridden = true;
}

void PresetLanguage::useSystemLocale()
{
    // The stored locale stays but is no longer consulted.
    localeOverridden = false;
}
