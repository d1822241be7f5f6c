/*
 * Wraps one IniFile in typed accessors: each SettingKey carries section, name and default, and the
 * overload picked by the key's value type calls the matching IniFile read or write. Get returns
 * the key's default when the file has no value. Set and Remove hand back the IniFile call's
 * result.
 */
#pragma once

#include "inifile.h"

#include <QString>

// A typed settings layer over an INI file: every key is declared once with its section, name and
// default (see korkeys.h), read with its type and written to the file at once.

template <typename T>
struct SettingKey
{
    // An aggregate, so keys are written as brace lists of section, name and default.
    const char* section;
    const char* name;
    T def;
};

class SettingsFile final
{
public:
    explicit SettingsFile(const QString& path) : m_ini(path) {}

    IniFile& Ini() { return m_ini; }
    const IniFile& Ini() const { return m_ini; }
    QString Path() const { return m_ini.Path(); }

    // Asks only whether the key is present, whatever its value.
    bool Has(const char* section, const char* name) const { return m_ini.HasKey(sec(section), key(name)); }
    template <typename T>
    bool Has(const SettingKey<T>& k) const
    {
        return Has(k.section, k.name);
    }

    bool Get(const SettingKey<bool>& k) const { return m_ini.ReadBool(sec(k.section), key(k.name), k.def); }
    int Get(const SettingKey<int>& k) const { return m_ini.ReadInt(sec(k.section), key(k.name), k.def); }
    QString Get(const SettingKey<QString>& k) const { return m_ini.Read(sec(k.section), key(k.name), k.def); }
    // Keys with a const char* default read as QString; the default text is taken as UTF-8.
    QString Get(const SettingKey<const char*>& k) const
    {
        return m_ini.Read(sec(k.section), key(k.name), QString::fromUtf8(k.def));
    }

    bool Set(const SettingKey<bool>& k, bool value) { return m_ini.WriteBool(sec(k.section), key(k.name), value); }
    bool Set(const SettingKey<int>& k, int value) { return m_ini.WriteInt(sec(k.section), key(k.name), value); }
    bool Set(const SettingKey<QString>& k, const QString& value) { return m_ini.Write(sec(k.section), key(k.name), value); }
    bool Set(const SettingKey<const char*>& k, const QString& value)
    {
        return m_ini.Write(sec(k.section), key(k.name), value);
    }
    template <typename T>
    bool Remove(const SettingKey<T>& k)
    {
        return m_ini.DeleteKey(sec(k.section), key(k.name));
    }

private:
    // Section and key names are taken as Latin-1, so any byte above 127 becomes the Latin-1
    // character, not a UTF-8 sequence.
    static QString sec(const char* s) { return QString::fromLatin1(s); }
    static QString key(const char* s) { return QString::fromLatin1(s); }

    IniFile m_ini;
};
