/*
 * Dumps the Articles table through its own read-only SQLite connection, one string per row with
 * the cells joined by '|'.
 */
#include "articlerows.h"

#include <QFile>
#include <sqlite3.h>

QStringList ArticleTableRows(const QString& databasePath)
{
    sqlite3* db = nullptr;
    // A failed open may still leave a handle, which is closed before the marker list is returned.
    if (sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("cannot open")};
    }
    QStringList rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM Articles ORDER BY id", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                // sqlite3_column_text returns null for a SQL NULL, which is shown as <null>.
                // Numbers come back in their text form.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                cells << (text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
            }
            rows << cells.join(QLatin1Char('|'));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}
