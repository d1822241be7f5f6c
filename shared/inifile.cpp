#include "inifile.h"

#include <QFile>
#include <SimpleIni.h>
#include <list>

struct IniFile::Impl
{
    CSimpleIniA ini{true, false, false};
};

namespace {

std::string utf8(const QString& s)
{
    return s.toStdString();
}

} // namespace

IniFile::IniFile(const QString& path)
    : m_path(path), m_impl(std::make_unique<Impl>())
{
    m_impl->ini.SetSpaces(false);
    Reload();
}

IniFile::~IniFile() = default;

bool IniFile::Reload()
{
    m_impl->ini.Reset();
    if (!QFile::exists(m_path))
        return true;
    return m_impl->ini.LoadFile(QFile::encodeName(m_path).constData()) >= 0;
}

bool IniFile::HasKey(const QString& section, const QString& key) const
{
    return m_impl->ini.GetValue(utf8(section).c_str(), utf8(key).c_str(), nullptr) != nullptr;
}

QString IniFile::Read(const QString& section, const QString& key, const QString& def) const
{
    const char* value = m_impl->ini.GetValue(utf8(section).c_str(), utf8(key).c_str(), nullptr);
    return value ? QString::fromUtf8(value) : def;
}

int IniFile::ReadInt(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    const int value = Read(section, key).trimmed().toInt(&ok);
    return ok ? value : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    const QString value = Read(section, key).trimmed();
    if (value.isEmpty())
        return def;
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number != 0 : def;
}

bool IniFile::Write(const QString& section, const QString& key, const QString& value)
{
    m_impl->ini.SetValue(utf8(section).c_str(), utf8(key).c_str(), utf8(value).c_str());
    return save();
}

bool IniFile::WriteInt(const QString& section, const QString& key, int value)
{
    return Write(section, key, QString::number(value));
}

bool IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return Write(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::DeleteKey(const QString& section, const QString& key)
{
    m_impl->ini.Delete(utf8(section).c_str(), utf8(key).c_str());
    return save();
}

bool IniFile::EraseSection(const QString& section)
{
    m_impl->ini.Delete(utf8(section).c_str(), nullptr);
    return save();
}

QStringList IniFile::Sections() const
{
    CSimpleIniA::TNamesDepend names;
    m_impl->ini.GetAllSections(names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto& entry : names)
        out << QString::fromUtf8(entry.pItem);
    return out;
}

QStringList IniFile::Keys(const QString& section) const
{
    CSimpleIniA::TNamesDepend names;
    m_impl->ini.GetAllKeys(utf8(section).c_str(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto& entry : names)
        out << QString::fromUtf8(entry.pItem);
    return out;
}

bool IniFile::save()
{
    return m_impl->ini.SaveFile(QFile::encodeName(m_path).constData(), false) >= 0;
}
