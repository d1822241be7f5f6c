#include "inifile.h"

#include <QFile>
#include <QStringDecoder>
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

// The text of a name or value as it stands: QString::fromUtf8 drops a byte order mark at the start,
// and a name read that way would no longer find its own entry. Stateless, so that a broken sequence
// at the end turns into a replacement character instead of vanishing.
QString text(const char* bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder(QByteArrayView(bytes));
}

// Blanks every line that opens a section without closing it on the same line ("[Main" alone).
// The parser skips such a line but keeps pointing at its text as the section name: the keys that
// follow then land in a section whose name runs over several lines, and the next save writes it
// so that every later key changes its section. A skipped line is what the file means anyway.
void blankOpenSectionLines(QByteArray& text)
{
    qsizetype line = 0;
    while (line < text.size()) {
        qsizetype end = line;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        qsizetype first = line;
        if (line == 0 && text.startsWith("\xEF\xBB\xBF"))
            first = 3; // the byte order mark the parser skips
        while (first < end && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        if (first < end && text[first] == '[') {
            qsizetype close = first;
            while (close < end && text[close] != ']')
                ++close;
            if (close == end)
                for (qsizetype i = line; i < end; ++i)
                    text[i] = ' ';
        }
        line = end + 1;
    }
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
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    blankOpenSectionLines(text);
    return m_impl->ini.LoadData(text.constData(), static_cast<size_t>(text.size())) >= 0;
}

bool IniFile::HasKey(const QString& section, const QString& key) const
{
    return m_impl->ini.GetValue(utf8(section).c_str(), utf8(key).c_str(), nullptr) != nullptr;
}

QString IniFile::Read(const QString& section, const QString& key, const QString& def) const
{
    const char* value = m_impl->ini.GetValue(utf8(section).c_str(), utf8(key).c_str(), nullptr);
    return value ? text(value) : def;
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
        out << text(entry.pItem);
    return out;
}

QStringList IniFile::Keys(const QString& section) const
{
    CSimpleIniA::TNamesDepend names;
    m_impl->ini.GetAllKeys(utf8(section).c_str(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto& entry : names)
        out << text(entry.pItem);
    return out;
}

bool IniFile::save()
{
    return m_impl->ini.SaveFile(QFile::encodeName(m_path).constData(), false) >= 0;
}
