/*
 * Turns a section number into the path the user reads. It looks the section up in the section
 * table, then climbs through each row's `ppid` and puts every parent's name in front. Numbers that
 * cannot be read, or that no row has, fall through to an optional warning and come back unchanged.
 */
#include "sectionpath.h"

#include "sectiontable.h"
#include "services.h"

#include <QSet>

QString SectionPath(SectionTable& sections, const QString& number, bool warn)
{
    if (number.isEmpty() || number == QLatin1String("0"))
        return {};
    if (number == QLatin1String("-2"))
        return QStringLiteral("Meine Artikel > Beobachtete Artikel");
    if (number == QLatin1String("-3"))
        return QStringLiteral("Meine Artikel > Meine Verkäufe");

    QString path;
    bool ok = false;
    // A number that is not an integer (for example "abc") skips the lookup, so it gets the warning
    // and is returned as it is.
    const int id = number.toInt(&ok);
    if (ok) {
        std::optional<SectionRow> row = sections.Section(id);
        if (row)
            path = row->name;
        // Folders that point at each other would lead round for ever: each is named once.
        QSet<int> seen{id};
        // The climb stops at a top-level row (`ppid` 0), at a missing parent, or at a number
        // already seen. For example, with 4→5→6→5 the set grows to {4,5,6} and the loop stops when
        // it comes back to 5.
        while (row && row->ppid != 0 && !seen.contains(row->ppid)) {
            seen.insert(row->ppid);
            row = sections.Section(row->ppid);
            if (row)
                path = row->name + QStringLiteral(" > ") + path;
        }
    }
    if (!path.isEmpty())
        return path;
    if (warn) {
        ShowMessage(MessageIcon::Warning, QStringLiteral("Sektion existiert nicht"),
                    QStringLiteral("Die Sektion \"") + number +
                        QStringLiteral("\" existiert nicht mehr. Bitte aktualisiere die Sektions-Ansicht und wähle "
                                       "eine andere."));
    }
    // The number goes back unchanged, so callers still have something to show.
    return number;
}
