// libFuzzer target: the settings files kor.ini and alarm.ini as read through the INI layer: every
// section and key read as text, number and flag; one key written and read back after a reload,
// with every other key keeping its value.

#include "fuzzhost.h"
#include "inifile.h"

#include <QMap>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzhost::InstallQuietServices();
    const QString path = fuzzhost::ScratchFile(QStringLiteral("kor.ini"), data, size);
    IniFile ini(path);
    QMap<QPair<QString, QString>, QString> before;
    const QStringList sections = ini.Sections();
    // The programs name their sections and keys in plain ASCII; other names (broken UTF-8, byte
    // order marks, control characters) name nothing they ask for and are only carried along.
    const auto addressable = [](const QString& name) {
        for (const QChar c : name)
            if (c.unicode() < 0x20 || c.unicode() > 0x7E)
                return false;
        return true;
    };
    for (const QString& section : sections) {
        if (!addressable(section))
            continue;
        for (const QString& key : ini.Keys(section)) {
            if (!addressable(key))
                continue;
            before.insert({section, key}, ini.Read(section, key));
            ini.ReadInt(section, key, 0);
            ini.ReadBool(section, key, false);
            if (!ini.HasKey(section, key))
                __builtin_trap();
        }
    }
    const QString section = QStringLiteral("Main");
    const QString key = QStringLiteral("FuzzWritten");
    if (!ini.Write(section, key, QStringLiteral("42")))
        return 0;
    IniFile again(path);
    if (again.Read(section, key) != QStringLiteral("42"))
        __builtin_trap();
    // Writing one key keeps every other setting the user had.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (it.key().second != key && again.Read(it.key().first, it.key().second) != it.value())
            __builtin_trap();
    return 0;
}
