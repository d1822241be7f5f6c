/*
 * Wraps the statements on the Categories table, where ppid 0 marks a top-level category and mpid
 * groups rows. Every reading method runs its statement through StoreDatabase::Run and keeps a
 * StoreDatabase::Finished for the query while it reads the rows. The shared helper rows() finds
 * each column by name, so statements that select columns in a different order, or select "*", can
 * all use one row reader. Writing methods pass straight to Exec and return its bool. On failure
 * the reading methods return nullopt and the writing methods return false, with the reason in
 * LastError.
 */
#include "categorytable.h"

#include "storedatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString TopLevelSql = QStringLiteral("SELECT name, id, ppid, mpid FROM Categories WHERE ppid = 0");
const QString CategorySql = QStringLiteral("SELECT name, id, ppid, mpid FROM Categories WHERE id = ?");
const QString CategoriesOfSql =
    QStringLiteral("SELECT id, name, ppid, mpid FROM Categories WHERE mpid = ? ORDER BY ppid, id");
// Selecting "*" works because rows() looks the four columns up by name, not by position.
const QString RowsOfSql = QStringLiteral("SELECT * FROM Categories WHERE mpid = ?");
const QString IdsSql = QStringLiteral("SELECT id FROM Categories ORDER BY id");
const QString SetMpidSql = QStringLiteral("UPDATE Categories SET mpid = ? WHERE id = ?");
const QString UpdateSql = QStringLiteral("UPDATE Categories SET name = ?, ppid = ?, mpid = ? WHERE id = ?");
const QString InsertSql = QStringLiteral("INSERT INTO Categories (id, name, ppid, mpid) VALUES (?, ?, ?, ?)");
const QString DeleteTopLevelSql = QStringLiteral("DELETE FROM Categories WHERE ppid = 0");
const QString AnySql = QStringLiteral("SELECT 1 FROM Categories LIMIT 1");

// The indexes are the column positions that rows() looked up once for each statement.
CategoryRow readCategory(const QSqlQuery& query, int id, int name, int ppid, int mpid)
{
    return {query.value(id).toLongLong(), query.value(name).toString(), query.value(ppid).toLongLong(),
            query.value(mpid).toLongLong()};
}

} // namespace

QString CategoryTable::LastError() const
{
    return m_db.LastError();
}

std::optional<QList<CategoryRow>> CategoryTable::rows(const QString& sql, const QVariantList& values)
{
    QSqlQuery* query = m_db.Run(sql, values);
    if (!query)
        return std::nullopt;
    StoreDatabase::Finished done(query);
    const QSqlRecord record = query->record();
    // If the statement lacks a column, indexOf gives -1, and that field then reads as 0 or as an
    // empty name.
    const int id = record.indexOf(QStringLiteral("id"));
    const int name = record.indexOf(QStringLiteral("name"));
    const int ppid = record.indexOf(QStringLiteral("ppid"));
    const int mpid = record.indexOf(QStringLiteral("mpid"));
    QList<CategoryRow> result;
    while (query->next())
        result.append(readCategory(*query, id, name, ppid, mpid));
    return result;
}

std::optional<QList<CategoryRow>> CategoryTable::TopLevel()
{
    return rows(TopLevelSql, {});
}

std::optional<CategoryRow> CategoryTable::Category(qint64 id)
{
    // A missing id and a failed statement both give nullopt. If the id appears more than once,
    // only the first row returned counts.
    const std::optional<QList<CategoryRow>> found = rows(CategorySql, {id});
    if (!found || found->isEmpty())
        return std::nullopt;
    return found->first();
}

std::optional<bool> CategoryTable::Empty()
{
    QSqlQuery* query = m_db.Run(AnySql);
    if (!query)
        return std::nullopt;
    StoreDatabase::Finished done(query);
    // LIMIT 1 makes this a test for whether any row exists. It is true only when the table has no
    // rows.
    return !query->next();
}

std::optional<QList<CategoryRow>> CategoryTable::CategoriesOf(qint64 mpid)
{
    return rows(CategoriesOfSql, {mpid});
}

std::optional<QList<CategoryRow>> CategoryTable::RowsOf(qint64 mpid)
{
    return rows(RowsOfSql, {mpid});
}

std::optional<QList<qint64>> CategoryTable::Ids()
{
    QSqlQuery* query = m_db.Run(IdsSql);
    if (!query)
        return std::nullopt;
    StoreDatabase::Finished done(query);
    QList<qint64> ids;
    while (query->next())
        ids.append(query->value(0).toLongLong());
    return ids;
}

bool CategoryTable::SetMpid(qint64 id, qint64 mpid)
{
    // The bound values follow the placeholder order of the statement, mpid first and then id.
    return m_db.Exec(SetMpidSql, {mpid, id});
}

bool CategoryTable::Update(qint64 id, const QString& name, qint64 ppid, qint64 mpid)
{
    return m_db.Exec(UpdateSql, {name, ppid, mpid, id});
}

bool CategoryTable::Insert(qint64 id, const QString& name, qint64 ppid, qint64 mpid)
{
    return m_db.Exec(InsertSql, {id, name, ppid, mpid});
}

bool CategoryTable::DeleteTopLevel()
{
    // Removes only the rows with ppid 0. Rows whose ppid points to a deleted category stay in the
    // table.
    return m_db.Exec(DeleteTopLevelSql);
}
