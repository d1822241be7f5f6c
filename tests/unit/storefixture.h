#pragma once

#include "articlestore.h"
#include "fakeservices.h"
#include "programdir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

// An empty article database made from data/schema.sql in a temporary program directory, opened
// through the store, with a fake clock (12.03.2005 18:30:00) and a message recorder.
class StoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateDatabase(dir.File(StoreDatabase::FileName())));
        ASSERT_EQ(store.Open(dir.Path()), StoreDatabase::OpenResult::Opened) << store.LastError().toStdString();
    }

    // What the build does with the sqlite3 tool, here through the library.
    static bool CreateDatabase(const QString& path)
    {
        QFile schema(QStringLiteral(VINDARO_SCHEMA_SQL));
        if (!schema.open(QIODevice::ReadOnly))
            return false;
        const QByteArray sql = schema.readAll();
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }

    // A second connection beside the program's, as another program (or a damaged file) would be.
    void RunBeside(const char* sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.File(StoreDatabase::FileName())).constData(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    ArticleTable& articles() { return store.Articles(); }

    ScopedFakeServices services;
    TempProgramDir dir;
    ArticleStore store;
};

// An article as a search list would hand it to the save routine.
inline ArticleValues SampleArticle(const QString& id)
{
    ArticleValues v;
    v.image = true;
    v.id = id;
    v.title = QStringLiteral("Lampe aus Messing");
    v.currency = QStringLiteral("4");
    v.curprice = QStringLiteral("12,50");
    v.curbids = QStringLiteral("3");
    v.endtime = QStringLiteral("20.03.2005 18:00:00");
    v.starttime = QStringLiteral("10.03.2005 18:00:00");
    v.amount = QStringLiteral("1");
    v.seller = QStringLiteral("hans");
    v.highestbidder = QStringLiteral("grete");
    v.startprice = QStringLiteral("1,00");
    v.category1 = QStringLiteral("1234");
    v.region = QStringLiteral("5");
    return v;
}
