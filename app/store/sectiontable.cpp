/*
 * Maps the Sections table to SectionRow values and to single-field reads and writes, each through
 * a cached statement of the shared StoreDatabase. Reads go through Run and copy the columns they
 * need. A Finished guard then releases the cached query before returning. Writes go through Exec.
 * A failure gives nullopt or false, with the reason left in the database's LastError.
 */
#include "sectiontable.h"

#include "storedatabase.h"

#include <QSqlQuery>

namespace {

// Rows come sorted by parent number, and by id among siblings.
const QString SectionsSql = QStringLiteral("SELECT id, name, ppid, imgid FROM Sections ORDER BY ppid, id");
const QString SectionSql = QStringLiteral("SELECT name, ppid, imgid FROM Sections WHERE id = ?");
const QString AddSql = QStringLiteral("INSERT INTO Sections (name, ppid, snote, imgid) VALUES (?, ?, ?, ?)");
const QString DeleteSql = QStringLiteral("DELETE FROM Sections WHERE id = ?");
const QString RenameSql = QStringLiteral("UPDATE Sections SET name = ? WHERE id = ?");
const QString NoteSql = QStringLiteral("SELECT snote FROM Sections WHERE id = ?");
const QString SetNoteSql = QStringLiteral("UPDATE Sections SET snote = ? WHERE id = ?");

// Empty text is stored as NULL rather than as an empty string. Reading NULL back with toString
// gives an empty QString, so a note set to "" reads back as "".
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

QString SectionTable::LastError() const
{
    return m_db.LastError();
}

std::optional<QList<SectionRow>> SectionTable::Sections()
{
    QSqlQuery* query = m_db.Run(SectionsSql);
    if (!query)
        return std::nullopt;
    // Resets the cached query on every return path, so the next call of the same statement starts
    // with no open read.
    StoreDatabase::Finished done(query);
    QList<SectionRow> rows;
    while (query->next()) {
        rows.append(
            {query->value(0).toInt(), query->value(1).toString(), query->value(2).toInt(), query->value(3).toInt()});
    }
    return rows;
}

std::optional<SectionRow> SectionTable::Section(int id)
{
    QSqlQuery* query = m_db.Run(SectionSql, {id});
    if (!query)
        return std::nullopt;
    StoreDatabase::Finished done(query);
    // No row means no entry with this id. Run has cleared LastError, so this nullopt is told apart
    // from a failure by its empty error text.
    if (!query->next())
        return std::nullopt;
    return SectionRow{id, query->value(0).toString(), query->value(1).toInt(), query->value(2).toInt()};
}

std::optional<int> SectionTable::AddSection(const QString& name, int ppid, const QString& note, int imgid)
{
    QSqlQuery* query = m_db.Run(AddSql, {textOrNull(name), ppid, textOrNull(note), imgid});
    if (!query)
        return std::nullopt;
    // The new id is taken while the query is still live. The cached statement is then released by
    // hand, since no Finished guard is used here.
    const QVariant id = query->lastInsertId();
    query->finish();
    return id.toInt();
}

bool SectionTable::DeleteSection(int id)
{
    return m_db.Exec(DeleteSql, {id});
}

bool SectionTable::RenameSection(int id, const QString& name)
{
    return m_db.Exec(RenameSql, {textOrNull(name), id});
}

std::optional<QString> SectionTable::Note(int id)
{
    QSqlQuery* query = m_db.Run(NoteSql, {id});
    if (!query)
        return std::nullopt;
    StoreDatabase::Finished done(query);
    if (!query->next())
        return std::nullopt;
    // A note stored as NULL reads as "".
    return query->value(0).toString();
}

bool SectionTable::SetNote(int id, const QString& note)
{
    return m_db.Exec(SetNoteSql, {textOrNull(note), id});
}
