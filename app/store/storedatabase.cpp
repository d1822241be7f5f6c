#include "storedatabase.h"

#include "services.h"
#include "sqlfunctions.h"
#include "storeformats.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <atomic>
#include <sqlite3.h>

namespace {

// Long enough for the alarm program's read every minute; short enough that a stuck lock shows
// up as an error instead of a hanging window.
constexpr const char* ConnectOptions = "QSQLITE_BUSY_TIMEOUT=5000";

// Open rejects a file that lacks any one of these tables.
const char* const RequiredTables[] = {"Articles", "Sections", "Categories"};

QString nextConnectionName()
{
    // Each StoreDatabase gets its own Qt connection name, so two instances never share a
    // connection. The atomic counter keeps the numbers distinct across threads: the first instance
    // gets suffix 1, the second 2.
    static std::atomic<int> counter{0};
    return QStringLiteral("vindaro-store-%1").arg(++counter);
}

// The user's reading of a failure by its SQLite result code; SQLite's own English text follows in
// brackets for whoever has to look into it. Codes without a reading of their own keep the plain
// "rejected" text.
QString failureText(int code, const QString& path, const QString& reason)
{
    QString text;
    // Extended result codes carry the primary code in their low byte, so every I/O variant, such
    // as SQLITE_IOERR_READ, lands in the SQLITE_IOERR case.
    switch (code & 0xff) {
    case SQLITE_FULL:
        text = QStringLiteral("Die Datenbank \"%1\" konnte nicht geschrieben werden: der Datenträger ist voll. "
                              "Alles bisher Gespeicherte bleibt erhalten; bitte schaffe Platz und versuche es erneut.");
        break;
    case SQLITE_READONLY:
        text = QStringLiteral("Die Datenbank \"%1\" ist schreibgeschützt: es kann nichts gespeichert werden. "
                              "Alles bisher Gespeicherte bleibt erhalten; bitte prüfe die Schreibrechte der Datei "
                              "und ihres Ordners.");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        text = QStringLiteral("Die Datenbank \"%1\" ist von einem anderen Programm gesperrt. "
                              "Bitte versuche es in einem Moment erneut.");
        break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        text = QStringLiteral("Die Datei \"%1\" ist keine Vindaro-Datenbank oder sie ist beschädigt.");
        break;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        text = QStringLiteral("Die Datenbank \"%1\" konnte nicht gelesen oder geschrieben werden "
                              "(Fehler beim Zugriff auf die Datei).");
        break;
    default:
        return QStringLiteral("Die Datenbank hat den Befehl abgelehnt: %1").arg(reason);
    }
    // The path fills %1, and SQLite's own reason is appended in brackets.
    return text.arg(path) + QStringLiteral(" (%1)").arg(reason);
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // Only a handle of type "sqlite3*" is taken. Otherwise nullptr comes back, Register refuses
    // it, and Open fails.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

} // namespace

StoreDatabase::StoreDatabase() : m_connectionName(nextConnectionName()) {}

StoreDatabase::~StoreDatabase()
{
    Close();
}

QString StoreDatabase::PathIn(const QString& programDir)
{
    return QDir(programDir).absoluteFilePath(FileName());
}

QString StoreDatabase::NowText()
{
    return StorageTime::FromDateTime(HostServices::Clock().Now());
}

StoreDatabase::OpenResult StoreDatabase::Open(const QString& programDir)
{
    // Reopening first drops the previous connection and both statement caches.
    Close();
    m_path = PathIn(programDir);
    // QSqlDatabase would create an empty file; the programs never create the database.
    const QFileInfo file(m_path);
    if (!file.exists()) {
        m_lastError = QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(m_path);
        return OpenResult::Missing;
    }
    // Records the text and closes whatever was opened so far, so a half-opened connection is never
    // left behind.
    auto fail = [this](const QString& text) {
        m_lastError = text;
        Close();
        return OpenResult::Failed;
    };
    if (!file.isFile())
        return fail(QStringLiteral("\"%1\" ist keine Datei.").arg(m_path));

    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (!m_db.isValid())
        return fail(QStringLiteral("Der SQLite-Treiber von Qt (QSQLITE) ist nicht installiert."));
    m_db.setDatabaseName(m_path);
    m_db.setConnectOptions(QString::fromLatin1(ConnectOptions));
    if (!m_db.open())
        return fail(QStringLiteral("Die Datenbank \"%1\" konnte nicht geöffnet werden: %2")
                        .arg(m_path, m_db.lastError().text()));
    // The raw handle exists only once the Qt connection is open.
    m_handle = handleOf(m_db);
    if (!SqlFunctions::Register(m_handle))
        return fail(QStringLiteral("Die Vergleichsfunktionen der Datenbank konnten nicht eingerichtet werden."));

    // WAL lets the alarm program read while this one writes; with WAL, NORMAL is safe against
    // corruption and only a power cut may lose the last writes.
    QSqlQuery* mode = Run(QStringLiteral("PRAGMA journal_mode = WAL"));
    if (mode) {
        mode->finish();
    } else if ((m_lastCode & 0xff) != SQLITE_READONLY) {
        // A read-only file cannot change its journal: it stays readable, and every write says why
        // it fails. Anything else means the file is not a database this program can use.
        return fail(m_lastError);
    }
    if (!Exec(QStringLiteral("PRAGMA synchronous = NORMAL")))
        return fail(m_lastError);
    // Room for the lists of a large collection (SQLite's default is 2 MiB); taken only as used.
    if (!Exec(QStringLiteral("PRAGMA cache_size = -32768")))
        return fail(m_lastError);

    QSqlQuery* tables = Run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    if (!tables)
        return fail(m_lastError);
    QStringList present;
    while (tables->next())
        present << tables->value(0).toString();
    // The query is released before the check, so an early return leaves no open read.
    tables->finish();
    for (const char* table : RequiredTables) {
        if (!present.contains(QLatin1String(table)))
            return fail(QStringLiteral("Der Datenbank \"%1\" fehlt die Tabelle %2.").arg(m_path, QLatin1String(table)));
    }
    m_lastError.clear();
    return OpenResult::Opened;
}

void StoreDatabase::Close()
{
    // Both caches are emptied and every raw statement is finalized before the connection they
    // belong to is closed.
    m_statements.clear();
    for (sqlite3_stmt* statement : std::as_const(m_handleStatements))
        sqlite3_finalize(statement);
    m_handleStatements.clear();
    m_handle = nullptr;
    if (m_db.isValid()) {
        m_db.close();
        // The last QSqlDatabase copy is dropped before removeDatabase, since Qt expects no object
        // to refer to a connection it removes.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

// The cache key is the exact SQL text, so strings that differ only in spacing get separate
// statements. Forward-only stops Qt from keeping rows for scrolling back.
QSqlQuery* StoreDatabase::prepared(const QString& sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return &it.value();
    if (!m_db.isOpen()) {
        m_lastError = QStringLiteral("Die Datenbank ist nicht geöffnet.");
        return nullptr;
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        setError(query.lastError());
        return nullptr;
    }
    return &m_statements.insert(sql, query).value();
}

QSqlQuery* StoreDatabase::Run(const QString& sql, const QVariantList& values)
{
    QSqlQuery* query = prepared(sql);
    if (!query)
        return nullptr;
    // Releases any read position left open by an earlier user of the same statement before new
    // values are bound.
    query->finish();
    // Values bind by position: values[0] goes to the first "?".
    for (qsizetype i = 0; i < values.size(); ++i)
        query->bindValue(static_cast<int>(i), values[i]);
    if (!query->exec()) {
        setError(query->lastError());
        query->finish();
        return nullptr;
    }
    m_lastError.clear();
    return query;
}

bool StoreDatabase::Exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery* query = Run(sql, values);
    if (!query)
        return false;
    query->finish();
    return true;
}

sqlite3_stmt* StoreDatabase::preparedOnHandle(const QString& sql)
{
    // An absent key gives nullptr, so one lookup serves as both the hit test and the result.
    if (sqlite3_stmt* cached = m_handleStatements.value(sql))
        return cached;
    if (!m_handle) {
        m_lastError = QStringLiteral("Die Datenbank ist nicht geöffnet.");
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_handle, text.constData(), static_cast<int>(text.size()), &statement, nullptr) !=
        SQLITE_OK) {
        setHandleError();
        // Whatever prepare left behind is finalized; sqlite3_finalize ignores a null statement.
        sqlite3_finalize(statement);
        return nullptr;
    }
    m_handleStatements.insert(sql, statement);
    return statement;
}

void StoreDatabase::setHandleError()
{
    // The extended code is kept, and failureText masks it down to its primary code.
    m_lastCode = sqlite3_extended_errcode(m_handle);
    m_lastError = failureText(m_lastCode, m_path, QString::fromUtf8(sqlite3_errmsg(m_handle)));
}

StoreDatabase::Rows::Rows(StoreDatabase& db, const QString& sql, const QVariantList& values) : m_db(db)
{
    m_statement = db.preparedOnHandle(sql);
    if (!m_statement)
        return;
    if (sqlite3_stmt_busy(m_statement)) {
        // A caller reads the same statement while it walks its rows: resetting the cached one
        // would restart the outer walk, so this reader gets its own.
        const QByteArray text = sql.toUtf8();
        m_statement = nullptr;
        if (sqlite3_prepare_v2(db.m_handle, text.constData(), static_cast<int>(text.size()), &m_statement, nullptr) !=
            SQLITE_OK) {
            db.setHandleError();
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
            return;
        }
        m_owned = true;
    }
    // A cached statement may still hold the previous run's position and values. Clearing the
    // bindings makes every parameter not set below NULL.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    int rc = SQLITE_OK;
    for (int i = 0; i < values.size() && rc == SQLITE_OK; ++i) {
        const QVariant& value = values[i];
        // A null QVariant binds NULL whatever its type. Bool and the integer types bind as int64,
        // so true binds 1. Everything else binds as UTF-8 text.
        switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
        case QMetaType::UnknownType:
            // SQLite numbers its parameters from 1.
            rc = sqlite3_bind_null(m_statement, i + 1);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_statement, i + 1, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_statement, i + 1, value.toDouble());
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since the QByteArray ends with this
            // block.
            rc = sqlite3_bind_text(m_statement, i + 1, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK) {
        db.setHandleError();
        if (m_owned)
            sqlite3_finalize(m_statement);
        // A null statement makes Ok() false and Next() return false at once.
        m_statement = nullptr;
        return;
    }
    db.m_lastError.clear();
}

StoreDatabase::Rows::~Rows()
{
    // An owned statement is finalized. A cached one is reset so it is no longer busy, and the next
    // Rows on the same SQL reuses it instead of preparing its own.
    if (m_owned)
        sqlite3_finalize(m_statement);
    else if (m_statement)
        sqlite3_reset(m_statement);
}

bool StoreDatabase::Rows::Next()
{
    // After a failure Next stays false without stepping again, so the first error text is kept.
    if (!m_statement || m_failed)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE is the normal end of the rows; any other code is a failure.
    if (rc != SQLITE_DONE) {
        m_failed = true;
        m_db.setHandleError();
    }
    return false;
}

int StoreDatabase::Rows::Column(const char* name) const
{
    if (!m_statement)
        return -1;
    const int count = sqlite3_column_count(m_statement);
    for (int c = 0; c < count; ++c) {
        // Names match case-insensitively and the first match wins, so "ID" finds a column named
        // "id".
        if (qstricmp(sqlite3_column_name(m_statement, c), name) == 0)
            return c;
    }
    return -1;
}

bool StoreDatabase::Rows::IsNull(int column) const
{
    // The column accessors expect a statement on a current row, that is, called after Next
    // returned true.
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 StoreDatabase::Rows::Integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString StoreDatabase::Rows::Text(int column) const
{
    const auto text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // A NULL cell gives a null QString. The byte length is asked after sqlite3_column_text, so it
    // measures the UTF-8 text just returned.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
}

void StoreDatabase::setError(const QSqlError& error)
{
    // The driver's database text is preferred, and Qt's general text is used only when that is
    // empty.
    const QString reason = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known);
    // A native code that is not a number becomes SQLITE_ERROR, which failureText renders as the
    // plain "rejected" text.
    m_lastCode = known ? code : SQLITE_ERROR;
    m_lastError = failureText(m_lastCode, m_path, reason);
}

// The savepoint name is numbered by the depth at creation: the outermost unit, at depth 0, uses
// BEGIN IMMEDIATE, and a unit nested directly inside it becomes savepoint number 1.
StoreDatabase::Transaction::Transaction(StoreDatabase& db)
    : m_db(db), m_name(QStringLiteral("vindaro_unit_%1").arg(db.m_savepoints)), m_outermost(db.m_savepoints == 0)
{
    // A unit that first reads and then writes cannot wait for another writer: SQLite refuses the
    // write at once rather than risk a deadlock, and the busy timeout never runs. Taking the write
    // lock at the start is where it does wait.
    m_started = m_db.Exec(m_outermost ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT ") + m_name);
    // The depth grows only when the start succeeded, so a failed unit neither shifts later names
    // nor gets undone in the destructor.
    if (m_started)
        ++m_db.m_savepoints;
}

StoreDatabase::Transaction::~Transaction()
{
    if (!m_started || m_done)
        return;
    // Keep the error of the statement that failed, not that of the roll-back.
    const QString error = m_db.m_lastError;
    if (m_outermost) {
        m_db.Exec(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the savepoint's writes but leaves it open. RELEASE then removes it,
        // so the caller's outer unit goes on.
        m_db.Exec(QStringLiteral("ROLLBACK TO ") + m_name);
        m_db.Exec(QStringLiteral("RELEASE ") + m_name);
    }
    // The depth drops even when the roll-back fails, so later names stay in step with the nesting.
    --m_db.m_savepoints;
    m_db.m_lastError = error;
}

bool StoreDatabase::Transaction::Commit()
{
    if (!m_started || m_done)
        return false;
    // A failed commit leaves m_done false, so the destructor still rolls the unit back.
    if (!m_db.Exec(m_outermost ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_name))
        return false;
    m_done = true;
    --m_db.m_savepoints;
    return true;
}
