#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A program directory in a temporary folder, filled with copies of files of the built one
// (build/dist). It always holds a rules.ini that points every host at loopback (a closed port until
// WriteRulesIni names the test's server); the built rules.ini is never copied. Removed with the
// object.
class TempProgramDir final
{
public:
    explicit TempProgramDir(const QStringList& distFiles = {});

    QString Path() const { return m_dir.path(); }
    QString File(const QString& name) const { return m_dir.filePath(name); }
    bool CopyFromDist(const QString& name); // false for rules.ini
    bool Write(const QString& name, const QByteArray& content);
    // Writes a rules.ini that points every host of the module at baseUrl ("http://127.0.0.1:PORT").
    bool WriteRulesIni(const QString& baseUrl);

    static QString DistDir();
    static QString FixturesDir();
    static QByteArray Fixture(const QString& name);

private:
    QTemporaryDir m_dir;
};
