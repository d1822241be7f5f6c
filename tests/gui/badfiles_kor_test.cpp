// The main program started on a program directory with one damaged file: its settings, its column
// layout and the article database, and the old watch list read by the import; the module's category
// update over damaged category files. Each either falls back to its default, replaces the file or
// says in German what is wrong; none may crash the program or reach the database.

#include "articlegrid.h"
#include "articlestore.h"
#include "columnlayout.h"
#include "damagedfiles.h"
#include "daynumber.h"
#include "fakepage.h"
#include "fakeservices.h"
#include "inifile.h"
#include "mainwindow.h"
#include "moduleexports.h"
#include "programdir.h"
#include "qtestmain.h"
#include "referencedata.h"
#include "secretstore.h"
#include "simlauncher.h"
#include "testplugin.h"
#include "watchlistimport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <memory>

namespace {

const QDateTime Now(QDate(2026, 12, 12), QTime(12, 0, 0));

// The window's place in the good kor.ini; a first start centres the window at 1000 x 700 instead
// and maximises it.
const QRect StoredGeometry(10, 20, 900, 650);

QByteArray GoodKorIni()
{
    const QString yesterday = DayNumberText(Now.addDays(-1), QLatin1Char(','));
    return (QStringLiteral("[Main]\nLastUpdateCheck=") + yesterday +
            QStringLiteral("\n[Dimensions]\nLeft=10\nTop=20\nWidth=900\nHeight=650\nMyWindowState=False\n"))
        .toUtf8();
}

// The column template of GoodColumns(): the built-in one with the width it changes.
ColumnLayout GoodColumnLayout()
{
    ColumnLayout layout = ColumnLayout::Defaults();
    layout.Columns()[1].width = 333;
    return layout;
}

// What a start makes of a damaged kor.ini or cols.dat.
enum class Outcome
{
    Defaults,         // a first start: the file's values are all gone
    Kept,             // every value of the good file
    KeptBeforeTheCut, // the values in the part of the file that is left
};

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

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The category files of a program directory: Cat/'s files by name with their bytes.
QMap<QString, QByteArray> CategoryFiles(const QString& programDir)
{
    QMap<QString, QByteArray> files;
    const QDir cat(QDir(programDir).filePath(QStringLiteral("Cat")));
    for (const QString& name : cat.entryList(QDir::Files | QDir::Hidden))
        files.insert(name, ReadFile(cat.filePath(name)));
    return files;
}

// The [Categories] section of a categories.ini as key=value lines in order.
QStringList CategoriesSection(const QString& path)
{
    const IniFile ini(path);
    const QString section = QStringLiteral("Categories");
    QStringList lines;
    for (const QString& key : ini.Keys(section))
        lines << key + QLatin1Char('=') + ini.Read(section, key);
    return lines;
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

Q_DECLARE_METATYPE(Outcome)

class BadFilesKorTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScopedFakeServices> m_services;
    std::unique_ptr<TempProgramDir> m_dir;
    MemorySecretStore m_secrets;
    // The simulator the category update reads, and what the update writes into a directory that
    // has no category files yet.
    std::unique_ptr<TempProgramDir> m_simDir;
    std::unique_ptr<SimLauncher> m_sim;
    QStringList m_updatedCategories;
    QMap<QString, QByteArray> m_updatedCategoryFiles;

    void makeDir()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->CopyFromDist(QStringLiteral("rules.so")));
        QVERIFY(m_dir->CopyFromDist(QStringLiteral("db.sqlite")));
        QVERIFY(m_dir->Write(QStringLiteral("kor.ini"), GoodKorIni()));
        QVERIFY(m_dir->Write(QStringLiteral("cols.dat"), GoodColumns()));
    }

    // The module's own category update in m_dir, against the simulator.
    void runCategoryUpdate()
    {
        QFile::remove(m_dir->File(QStringLiteral("rules.ini")));
        QVERIFY(QFile::copy(m_simDir->File(QStringLiteral("rules.ini")), m_dir->File(QStringLiteral("rules.ini"))));
        TTestPlugIn module(m_dir->Path());
        auto update = VINDARO_RESOLVE(module, UpdateCategories);
        QVERIFY2(update, qPrintable(module.LastError()));
        update();
    }

    int updateQuestions() const
    {
        int asked = 0;
        for (const MessageRequest& shown : m_services->messages.Shown())
            asked += shown.caption == QStringLiteral("Aktualisierung") ? 1 : 0;
        return asked;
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
    void initTestCase()
    {
        m_simDir = std::make_unique<TempProgramDir>();
        m_sim = std::make_unique<SimLauncher>(VINDARO_SITESIM, std::vector<std::string>{"--articles", "50"},
                                              m_simDir->Path().toStdString());
        QVERIFY2(m_sim->start(), m_sim->error().c_str());
        ScopedFakeServices services;
        makeDir();
        runCategoryUpdate();
        QVERIFY2(services.messages.Empty(), qPrintable(services.messages.LastText()));
        m_updatedCategories = CategoriesSection(m_dir->File(QStringLiteral("categories.ini")));
        m_updatedCategoryFiles = CategoryFiles(m_dir->Path());
        QVERIFY(m_updatedCategories.size() > 2);
        QVERIFY(m_updatedCategoryFiles.size() > 2);
        m_dir.reset();
    }

    // The simulator ends inside a test function, so that a bad end (a sanitizer's report) fails it.
    void cleanupTestCase() { m_sim.reset(); }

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
        QTest::addColumn<Outcome>("outcome");
        const QHash<QString, Outcome> outcomes{
            {QStringLiteral("garbage"), Outcome::Defaults},
            {QStringLiteral("truncated"), Outcome::KeptBeforeTheCut},
            {QStringLiteral("empty"), Outcome::Defaults},
            {QStringLiteral("zeros"), Outcome::Defaults},
            {QStringLiteral("huge line"), Outcome::Kept},
        };
        const QList<std::pair<QString, QByteArray>> files{
            {QStringLiteral("kor.ini"), GoodKorIni()},
            {QStringLiteral("cols.dat"), GoodColumns()},
        };
        for (const auto& [file, good] : files) {
            for (const Damage& damage : Damages()) {
                QTest::addRow("%s %s", qPrintable(file), damage.name)
                    << file << damage.apply(good) << outcomes.value(QString::fromLatin1(damage.name));
            }
        }
        // Every width line still there, but not the line that says the file is a column layout.
        const QByteArray columns = GoodColumns();
        QTest::addRow("cols.dat without its first line")
            << QStringLiteral("cols.dat") << columns.mid(columns.indexOf('\n') + 1) << Outcome::Defaults;
    }

    // A damaged kor.ini is a first start: the update question once, the window centred at its layout
    // size and maximised. A damaged cols.dat gives the built-in columns, whatever width lines are
    // left in it. A cut file is read as far as it goes; a huge line appended loses nothing.
    void startGoesOnWithTheDefault()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(Outcome, outcome);
        makeDir();
        QVERIFY(WriteFile(m_dir->File(file), content));
        m_services->messages.Answer(MessageAnswer::No);

        auto window = makeWindow();
        QVERIFY(window->StartUp());
        QVERIFY2(errorsShown().isEmpty(), qPrintable(errorsShown().join(u'\n')));
        const bool settingsDamaged = file == QStringLiteral("kor.ini");
        QCOMPARE(updateQuestions(), settingsDamaged && outcome == Outcome::Defaults ? 1 : 0);
        // (A cut inside a line leaves half a value, read like any other: no place is checked then.)
        if (!settingsDamaged || outcome == Outcome::Kept)
            QCOMPARE(window->geometry(), StoredGeometry);
        else if (outcome == Outcome::Defaults)
            QCOMPARE(window->size(), QSize(1000, 700));

        const ColumnLayout& columns = window->ColumnTemplate();
        if (settingsDamaged || outcome == Outcome::Kept)
            QVERIFY(columns == GoodColumnLayout());
        else if (outcome == Outcome::KeptBeforeTheCut)
            QCOMPARE(columns.Columns().at(columns.IndexOf(QStringLiteral("id"))).width, 333);
        else
            QVERIFY(columns == TArticleGrid::DefaultColumns());

        window->ShowRestored();
        QCOMPARE(window->isMaximized(), settingsDamaged && outcome == Outcome::Defaults);
        window.reset();
        QCOMPARE(StoredCount(m_dir->Path()), 0);
    }

    void damagedCategoryFilesAreReplacedByTheUpdate_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        // A main category's file the update writes (".cat" is the overview's own).
        QString catFile;
        for (const QString& name : m_updatedCategoryFiles.keys())
            if (catFile.isEmpty() && name != QStringLiteral(".cat"))
                catFile = QStringLiteral("Cat/") + name;
        QVERIFY(!catFile.isEmpty());
        const QList<std::pair<QString, QByteArray>> files{
            {QStringLiteral("categories.ini"), GoodCategories()},
            {catFile, GoodCategoryFile()},
        };
        for (const auto& [file, good] : files) {
            for (const Damage& damage : Damages())
                QTest::addRow("%s %s", qPrintable(file), damage.name) << file << damage.apply(good);
        }
    }

    // The program never reads the category files; the module's update replaces them. The damaged
    // categories.ini is kept as categories.old, byte for byte; the new files are what the update
    // writes where there were none.
    void damagedCategoryFilesAreReplacedByTheUpdate()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        makeDir();
        QVERIFY(WriteFile(m_dir->File(file), content));

        runCategoryUpdate();
        QVERIFY2(m_services->messages.Empty(), qPrintable(m_services->messages.LastText()));
        if (file == QStringLiteral("categories.ini"))
            QVERIFY(ReadFile(m_dir->File(QStringLiteral("categories.old"))) == content);
        QCOMPARE(CategoriesSection(m_dir->File(QStringLiteral("categories.ini"))), m_updatedCategories);
        const QMap<QString, QByteArray> written = CategoryFiles(m_dir->Path());
        QCOMPARE(written.keys(), m_updatedCategoryFiles.keys());
        for (auto it = written.begin(); it != written.end(); ++it)
            QVERIFY2(it.value() == m_updatedCategoryFiles.value(it.key()), qPrintable(it.key()));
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
