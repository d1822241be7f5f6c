// The main program started on a program directory with one damaged file: its settings, its column
// layout, the category files of the module and the article database, and the old watch list read by
// the import. Each either falls back to its default or says in German what is wrong; none may crash
// the program or reach the database.

#include "articlestore.h"
#include "columnlayout.h"
#include "damagedfiles.h"
#include "daynumber.h"
#include "fakepage.h"
#include "fakeservices.h"
#include "mainwindow.h"
#include "programdir.h"
#include "qtestmain.h"
#include "referencedata.h"
#include "secretstore.h"
#include "testplugin.h"
#include "watchlistimport.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace {

const QDateTime Now(QDate(2026, 12, 12), QTime(12, 0, 0));

QByteArray GoodKorIni()
{
    const QString yesterday = DayNumberText(Now.addDays(-1), QLatin1Char(','));
    return (QStringLiteral("[Main]\nLastUpdateCheck=") + yesterday +
            QStringLiteral("\n[Dimensions]\nLeft=10\nTop=20\nWidth=1000\nHeight=700\nMyWindowState=False\n"))
        .toUtf8();
}

QByteArray GoodCategories()
{
    return QByteArrayLiteral("[Categories]\nAntiquit\xC3\xA4ten & Kunst=20081\nAuto & Motorrad=9800\nB\xC3\xBC" "cher=267\n");
}

QByteArray GoodCategoryFile()
{
    return QByteArrayLiteral("Antiquit\xE4ten (#20081)\r\n Asiatika (#20082)\r\n  China (#20083)\r\n");
}

QByteArray GoodWatchList()
{
    QByteArray list = QByteArrayLiteral("[Main]\nVersion=1.3\n");
    for (int i = 0; i < 20; ++i) {
        list += QStringLiteral("[%1]\nImage=1\nText=Uhr Nr. %2\nCurrency=EUR\nPrice=1.234,50\nBids=%2\n"
                               "EndDate=20.03.2005 18:00:00\nSeller=hans\n")
                    .arg(4000000000LL + i)
                    .arg(i)
                    .toUtf8();
    }
    return list;
}

bool WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Articles already stored, which no damaged file may touch.
qint64 StoredCount(const QString& programDir)
{
    ArticleStore store;
    if (store.Open(programDir) != StoreDatabase::OpenResult::Opened)
        return -1;
    return store.Articles().CountRows(ArticleQuery::AllArticles()).value_or(-1);
}

} // namespace

class BadFilesKorTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScopedFakeServices> m_services;
    std::unique_ptr<TempProgramDir> m_dir;
    MemorySecretStore m_secrets;

    void makeDir()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->CopyFromDist(QStringLiteral("rules.so")));
        QVERIFY(m_dir->CopyFromDist(QStringLiteral("db.sqlite")));
        QVERIFY(m_dir->Write(QStringLiteral("kor.ini"), GoodKorIni()));
    }

    std::unique_ptr<Tmainfrm> makeWindow()
    {
        return std::make_unique<Tmainfrm>(Tmainfrm::Services{m_dir->Path(), &m_secrets, &FakePage::Create});
    }

    QStringList errorsShown() const
    {
        QStringList errors;
        for (const MessageRequest& shown : m_services->messages.Shown()) {
            if (shown.icon == MessageIcon::Error || shown.icon == MessageIcon::Warning)
                errors << shown.text;
        }
        return errors;
    }

private slots:
    void init()
    {
        m_services = std::make_unique<ScopedFakeServices>();
        m_services->clock.Set(Now);
    }

    void cleanup()
    {
        m_dir.reset();
        m_services.reset();
    }

    void startGoesOnWithTheDefault_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        const QList<std::pair<QString, QByteArray>> files{
            {QStringLiteral("kor.ini"), GoodKorIni()},
            {QStringLiteral("cols.dat"), GoodColumns()},
            {QStringLiteral("categories.ini"), GoodCategories()},
            {QStringLiteral("Cat/20081.cat"), GoodCategoryFile()},
        };
        for (const auto& [file, good] : files) {
            for (const Damage& damage : Damages())
                QTest::addRow("%s %s", qPrintable(file), damage.name) << file << damage.apply(good);
        }
    }

    // The settings fall back to a first start (which asks about the update, answered No here), the
    // column layout to the built-in columns; the category files are the module's and stay unread.
    void startGoesOnWithTheDefault()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        makeDir();
        QVERIFY(WriteFile(m_dir->File(file), content));
        m_services->messages.Answer(MessageAnswer::No);

        auto window = makeWindow();
        QVERIFY(window->StartUp());
        QVERIFY2(errorsShown().isEmpty(), qPrintable(errorsShown().join(u'\n')));
        const ColumnLayout& columns = window->ColumnTemplate();
        QCOMPARE(columns.Columns().size(), ColumnLayout::Defaults().Columns().size());
        for (const ColumnSpec& column : columns.Columns())
            QVERIFY2(column.width >= 0 && column.width <= 5000, qPrintable(column.field));
        window.reset();
        QCOMPARE(StoredCount(m_dir->Path()), 0);
    }

    void damagedDatabaseEndsTheStartWithItsReason_data() { AddDamagedDatabaseRows(); }

    void damagedDatabaseEndsTheStartWithItsReason()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        makeDir();
        QVERIFY(WriteFile(m_dir->File(QStringLiteral("db.sqlite")), content));
        m_services->messages.Answer(MessageAnswer::No);

        auto window = makeWindow();
        QCOMPARE(window->StartUp(), reason.isEmpty());
        const QStringList errors = errorsShown();
        if (reason.isEmpty()) {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
            return;
        }
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(reason.arg(m_dir->File(QStringLiteral("db.sqlite")))), qPrintable(errors[0]));
        QVERIFY2(errors[0].endsWith(QStringLiteral("\nDas Programm wird jetzt beendet.")), qPrintable(errors[0]));
    }

    void damagedWatchListImportsWhatItCanRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("fewest");
        QTest::addColumn<int>("most");
        for (const Damage& damage : Damages()) {
            const QByteArray content = damage.apply(GoodWatchList());
            const bool complete = qstrcmp(damage.name, "huge line") == 0;
            const bool half = qstrcmp(damage.name, "truncated") == 0;
            QTest::addRow("%s", damage.name) << content << (complete ? 20 : half ? 9 : 0) << (complete ? 20 : half ? 10 : 0);
        }
    }

    // Every article read in full is stored; a cut-off last one at most with what it has, nothing
    // else; the user hears how many.
    void damagedWatchListImportsWhatItCanRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, fewest);
        QFETCH(int, most);
        makeDir();
        const QString path = m_dir->File(QStringLiteral("watch.lst"));
        QVERIFY(WriteFile(path, content));
        TTestPlugIn module(m_dir->Path());
        ReferenceData reference;
        QVERIFY(reference.LoadCurrencies(module));
        ArticleStore store;
        QCOMPARE(store.Open(m_dir->Path()), StoreDatabase::OpenResult::Opened);

        m_services->messages.Answer(MessageAnswer::Yes);
        const int imported = ImportWatchListCmdExecute(nullptr, store.Articles(), reference, [&] { return path; });
        QVERIFY2(imported >= fewest && imported <= most, qPrintable(QString::number(imported)));
        QCOMPARE(store.Articles().CountRows(ArticleQuery::AllArticles()).value_or(-1), qint64(imported));
        QCOMPARE(m_services->messages.LastText(), QString::number(imported) + QStringLiteral(" Artikel importiert."));
    }
};

VINDARO_QTEST_MAIN(BadFilesKorTest)
#include "badfiles_kor_test.moc"
