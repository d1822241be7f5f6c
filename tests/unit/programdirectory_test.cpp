// Where the programs keep the user's files: the writable program folder, or the per-user program
// directory of an installed program, made on first start.

#include "programdirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class ProgramDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh installed folder and a fresh home. XDG_DATA_HOME is pointed at
        // that home so the per-user directory lands there and not in the real user data.
        ASSERT_TRUE(installed.isValid() && home.isValid());
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        // Every test starts with a schema and a rules.ini in the installed folder; individual
        // tests remove or add files from this base.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VINDARO_SCHEMA_SQL), In(QStringLiteral("schema.sql"))));
        ASSERT_TRUE(Write(In(QStringLiteral("rules.ini")), "[Hosts]\nCgi=http://127.0.0.1:1\n"));
    }

    QString In(const QString& name) const { return QDir(installed.path()).filePath(name); }
    static bool Write(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        // True only when the file opens and every byte is written.
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
    // The empty marker file makes Prepare treat the folder as an installed program and use the
    // per-user directory.
    void MarkInstalled() { ASSERT_TRUE(Write(In(QStringLiteral("vindaro.installed")), {})); }
    static QString UserDir() { return QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("Vindaro")); }

    // Returns the first column of the first row, for example 1 for a count that finds one table.
    // It returns 0 when the statement yields no row, as an INSERT does, and -1 when open, prepare
    // or step fails.
    static int Query(const QString& db, const char* sql)
    {
        sqlite3* handle = nullptr;
        int result = -1;
        // Opened without SQLITE_OPEN_CREATE, so a missing file counts as a failure instead of
        // being created empty.
        if (sqlite3_open_v2(QFile::encodeName(db).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK) {
                const int step = sqlite3_step(stmt);
                result = step == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : step == SQLITE_DONE ? 0 : -1;
            }
            // Finalize and close run on every path, and SQLite accepts a null pointer for both.
            sqlite3_finalize(stmt);
        }
        sqlite3_close(handle);
        return result;
    }

    QTemporaryDir installed;
    QTemporaryDir home;
};

TEST_F(ProgramDirectoryTest, AWritableProgramFolderKeepsEverything)
{
    const auto dirs = ProgramDirectory::Prepare(installed.path());
    ASSERT_TRUE(dirs);
    EXPECT_FALSE(dirs->PerUser());
    EXPECT_EQ(dirs->user, QDir(installed.path()).absolutePath());
    // Nothing is made under the user's data home when the program folder itself is used.
    EXPECT_FALSE(QFileInfo::exists(UserDir()));
}

TEST_F(ProgramDirectoryTest, AnInstalledProgramMakesThePerUserDirectoryOnceAndKeepsItsData)
{
    MarkInstalled();
    const auto dirs = ProgramDirectory::Prepare(installed.path());
    ASSERT_TRUE(dirs);
    EXPECT_TRUE(dirs->PerUser());
    EXPECT_EQ(dirs->user, UserDir());
    const QString db = dirs->UserFile(QStringLiteral("db.sqlite"));
    ASSERT_TRUE(QFileInfo::exists(db));
    // The database must carry no group or other read or write bits.
    EXPECT_EQ(QFile::permissions(db) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(Query(db, "SELECT count(*) FROM sqlite_master WHERE name='Articles'"), 1);
    EXPECT_TRUE(QFileInfo::exists(dirs->UserFile(QStringLiteral("rules.ini"))));
    // Files shipped with the program still resolve to the installed folder in per-user mode.
    EXPECT_EQ(dirs->InstalledFile(QStringLiteral("Html/index.html")), In(QStringLiteral("Html/index.html")));

    // The second start finds the user's articles and settings as they were.
    EXPECT_EQ(Query(db, "INSERT INTO Sections(name, ppid) VALUES('Peter''s Sachen', 0)"), 0);
    ASSERT_TRUE(Write(dirs->UserFile(QStringLiteral("rules.ini")), "[Hosts]\nCgi=http://127.0.0.1:2\n"));
    // A second Prepare must leave the user's database and the edited rules.ini as they are.
    ASSERT_TRUE(ProgramDirectory::Prepare(installed.path()));
    EXPECT_EQ(Query(db, "SELECT count(*) FROM Sections WHERE name='Peter''s Sachen'"), 1);
    QFile ini(dirs->UserFile(QStringLiteral("rules.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("127.0.0.1:2"));
}

TEST_F(ProgramDirectoryTest, AMissingSchemaIsReportedInGerman)
{
    MarkInstalled();
    QFile::remove(In(QStringLiteral("schema.sql")));
    QString error;
    EXPECT_FALSE(ProgramDirectory::Prepare(installed.path(), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Die Datei "))) << error.toStdString();
    // A failed preparation leaves no half-made database behind.
    EXPECT_FALSE(QFileInfo::exists(QDir(UserDir()).filePath(QStringLiteral("db.sqlite"))));
}

// The per-user module is replaced by a newer installed one, never by an older one.
TEST_F(ProgramDirectoryTest, ANewerInstalledModuleReplacesTheUsersCopy)
{
    MarkInstalled();
    struct Case
    {
        const char* user;
        const char* installed;
        const char* expected;
    };
    // Three cases: an older user copy is replaced by 106, a newer user copy of 106 is kept over an
    // installed 105, and with no user copy the installed 105 is copied in.
    for (const Case& c : {Case{FAKE_MODULE_105, FAKE_MODULE_106, "106"}, Case{FAKE_MODULE_106, FAKE_MODULE_105, "106"},
                          Case{nullptr, FAKE_MODULE_105, "105"}}) {
        const QString userModule = QDir(UserDir()).filePath(QStringLiteral("rules.so"));
        // The user directory may not exist before the first Prepare. Both module files are removed
        // so each case starts on its own.
        QDir().mkpath(UserDir());
        QFile::remove(userModule);
        QFile::remove(In(QStringLiteral("rules.so")));
        if (c.user) {
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(c.user), userModule));
        }
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(c.installed), In(QStringLiteral("rules.so"))));
        ASSERT_TRUE(ProgramDirectory::Prepare(installed.path()));
        EXPECT_EQ(ModuleFileVersion(userModule), QString::fromLatin1(c.expected)) << c.expected;
    }
}

TEST(ModuleVersions, CompareAsNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        int order;
    };
    // Parts compare as numbers, so 2.6 comes before 2.10 and 99 before 100, and a trailing .0 does
    // not change the order.
    for (const Case& c : {Case{"105", "106", -1}, Case{"106", "105", 1}, Case{"105", "105", 0}, Case{"2.6", "2.10", -1},
                          Case{"99", "100", -1}, Case{"1.0", "1", 0}})
        EXPECT_EQ(CompareModuleVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order) << c.a << " " << c.b;
}

} // namespace
