// libFuzzer target: the other direction of the category catalogue. The lines the module hands over
// ("number=name;parent", one per input line) are written into Categories of a scratch article
// database; whatever they hold, the store stays readable.

#include "categorytable.h"
#include "categoryupdate.h"
#include "fuzzhost.h"
#include "storedatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

StoreDatabase& Store()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vindaro-fuzz-XXXXXX"));
    // Kept to the end of the process: closed by a static destructor it would outlive Qt SQL's own
    // connection list.
    static StoreDatabase& store = *new StoreDatabase();
    if (!store.IsOpen()) {
        QFile schema(QStringLiteral(VINDARO_SCHEMA_SQL));
        if (!schema.open(QIODevice::ReadOnly))
            __builtin_trap();
        const QByteArray sql = schema.readAll();
        sqlite3* db = nullptr;
        const QByteArray path = QFile::encodeName(dir.filePath(StoreDatabase::FileName()));
        if (sqlite3_open(path.constData(), &db) != SQLITE_OK ||
            sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            __builtin_trap();
        sqlite3_close(db);
        if (store.Open(dir.path()) != StoreDatabase::OpenResult::Opened)
            __builtin_trap();
    }
    return store;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzhost::InstallQuietServices();
    // A main category holds a few thousand lines at most; longer inputs only slow the store down.
    if (size > 64 * 1024)
        return 0;
    StoreDatabase& store = Store();
    CategoryTable categories(store);
    // Two updates one after the other (split at the first empty line), so the second meets rows
    // the first one stored: kept, renamed, moved between main categories or dropped.
    std::vector<std::string> lists[2];
    const std::string_view text = fuzzhost::Bytes(data, size);
    int list = 0;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        const std::string_view line = text.substr(from, end - from);
        if (line.empty() && list == 0)
            list = 1;
        else
            lists[list].emplace_back(line);
        from = end + 1;
    }
    WriteCategories(categories, lists[0]);
    WriteCategories(categories, lists[1]);
    if (!categories.TopLevel() || !categories.Ids())
        __builtin_trap(); // the store must still answer after any list of lines
    store.Exec(QStringLiteral("DELETE FROM Categories"), {});
    return 0;
}
