#pragma once

#include <QString>

// The log-in start of Klaxira: the file Klaxira.desktop in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart). Its presence is the setting; nothing else records it.
class TAutostart final
{
public:
    // The autostart folder of the user, or an empty text when it cannot be determined.
    static QString Folder();
    // The entry's full path, or an empty text without a folder.
    static QString EntryPath();
    static bool Exists();

    // Writes the entry that starts `program` (its full path) with the description. An existing
    // entry is left as it is. False when the folder is unknown or the file could not be written.
    static bool Create(const QString& program, const QString& description);
    // Removes the entry; true when it is gone afterwards.
    static bool Remove();

    // The text of the entry (valid for desktop-file-validate).
    static QByteArray EntryText(const QString& program, const QString& description);
};
