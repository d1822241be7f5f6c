#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// An INI file with Windows semantics: sections and keys keep their order, names compare without
// regard to ASCII case, lines are written as key=value without blanks, and every write goes to the
// file at once. Values are UTF-8 in the file.
class IniFile final
{
public:
    explicit IniFile(const QString& path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    QString Path() const { return m_path; }
    // Reads the file again; a missing file is an empty INI (returns false only on a read error).
    bool Reload();

    bool HasKey(const QString& section, const QString& key) const;
    QString Read(const QString& section, const QString& key, const QString& def = QString()) const;
    int ReadInt(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const; // "1"/"0"

    // Each write saves the file; false when it could not be written.
    bool Write(const QString& section, const QString& key, const QString& value);
    bool WriteInt(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);
    bool DeleteKey(const QString& section, const QString& key);
    bool EraseSection(const QString& section);

    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

private:
    bool save();

    QString m_path;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
