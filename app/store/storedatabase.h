#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlError;
struct sqlite3;
struct sqlite3_stmt;

// The one connection of a program to its article database db.sqlite in the program directory.
//
// Every statement is prepared once and cached; every value goes in as a bound parameter. A
// statement the database rejects makes the calling function fail (false or nullopt) with a German
// text in LastError(), which the caller shows or, where a list ignores its own errors, drops. No
// function of the store shows a message of its own, except where the program's design asks for a
// warning (CategoryPath).
//
// "Now" inside a statement is the clock service's time, bound as a parameter (NowText), not SQLite's
// datetime('now','localtime'): the status-bar count and the refresh of ended articles then agree
// with the rest of the program about the time, and tests can set it.
class StoreDatabase final
{
public:
    enum class OpenResult
    {
        Opened,
        Missing, // no db.sqlite in the program directory: the program cannot start
        Failed,  // the file is there but could not be opened as the article database (LastError)
    };

    StoreDatabase();
    ~StoreDatabase();
    StoreDatabase(const StoreDatabase&) = delete;
    StoreDatabase& operator=(const StoreDatabase&) = delete;

    static QString FileName() { return QStringLiteral("db.sqlite"); }
    static QString PathIn(const QString& programDir);

    // Opens db.sqlite of the program directory (WAL journal, busy timeout, case-insensitive LIKE
    // and collation registered). Never creates the file.
    OpenResult Open(const QString& programDir);
    void Close();
    bool IsOpen() const { return m_db.isOpen(); }
    QString Path() const { return m_path; }

    // The text of the last failure; empty after a success.
    QString LastError() const { return m_lastError; }

    // The clock service's current time in the database form, for statements that mean "now".
    static QString NowText();

    // --- for the table classes of the store ---

    // Runs a statement with its values bound in order; the returned query is positioned before
    // the first row. Null on failure, with LastError set. The query stays cached: read it, then let
    // Finished go out of scope (or call finish()) before the next use of the same statement.
    QSqlQuery* Run(const QString& sql, const QVariantList& values = {});
    // The same for a statement without a result; false on failure.
    bool Exec(const QString& sql, const QVariantList& values = {});

    void SetError(const QString& text) { m_lastError = text; }
    void ClearError() { m_lastError.clear(); }

    // Releases a cached query's read position when it goes out of scope.
    class Finished final
    {
    public:
        explicit Finished(QSqlQuery* query) : m_query(query) {}
        ~Finished()
        {
            if (m_query)
                m_query->finish();
        }
        Finished(const Finished&) = delete;
        Finished& operator=(const Finished&) = delete;

    private:
        QSqlQuery* m_query;
    };

    // Reads the rows of a statement straight from the connection's SQLite handle. For the long
    // lists (a section, the watched articles, a search, the export): Qt's driver turns every cell
    // into a QVariant first, which nearly doubles the cost of a list of thousands of rows. The
    // statement is cached like the others; values are bound the same way.
    class Rows final
    {
    public:
        Rows(StoreDatabase& db, const QString& sql, const QVariantList& values);
        ~Rows();
        Rows(const Rows&) = delete;
        Rows& operator=(const Rows&) = delete;

        // False when the statement was rejected (LastError set).
        bool Ok() const { return m_statement != nullptr; }
        // The next row; false at the end or on failure (then LastError is set and Failed() true).
        bool Next();
        bool Failed() const { return m_failed; }

        // The position of a result column, or -1.
        int Column(const char* name) const;
        bool IsNull(int column) const;
        qint64 Integer(int column) const;
        QString Text(int column) const;

    private:
        StoreDatabase& m_db;
        sqlite3_stmt* m_statement = nullptr;
        bool m_owned = false; // a second reader of a statement that is being read already
        bool m_failed = false;
    };

    // Groups writes into one unit: committed by Commit(), rolled back when it goes out of scope
    // without. Nests (a savepoint), so a routine that writes atomically works alone and inside a
    // caller's larger unit. The outermost unit takes the write lock when it starts: while another
    // program writes, it waits for the busy timeout there and only then fails.
    class Transaction final
    {
    public:
        explicit Transaction(StoreDatabase& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        bool Started() const { return m_started; }
        bool Commit();

    private:
        StoreDatabase& m_db;
        QString m_name;
        bool m_outermost = false;
        bool m_started = false;
        bool m_done = false;
    };

private:
    QSqlQuery* prepared(const QString& sql);
    sqlite3_stmt* preparedOnHandle(const QString& sql);
    void setError(const QSqlError& error);
    void setHandleError();

    QString m_connectionName;
    QString m_path;
    QSqlDatabase m_db;
    QHash<QString, QSqlQuery> m_statements;
    sqlite3* m_handle = nullptr;
    QHash<QString, sqlite3_stmt*> m_handleStatements;
    QString m_lastError;
    int m_lastCode = 0; // SQLite's result code of the failure in m_lastError
    int m_savepoints = 0;
};
