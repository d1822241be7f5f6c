// The module update against the site simulator: the information page decides whether an update is
// offered, a download without a valid signature is refused and the old module keeps answering, and
// a signed module replaces the loaded one while the program runs.

#include "fakeservices.h"
#include "memtables.h"
#include "moduleexports.h"
#include "moduleupdater.h"
#include "programdir.h"
#include "simlauncher.h"
#include "testplugin.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The simulator's demo key (tools/sitesim/README.md).
const QString DemoKey = QStringLiteral("Bze8D9LzX9W+WAtiPZA/01ZE498Ic18UoTRQjRboYZM=");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Records what happens to one file name in a folder (inotify): whether it was ever moved away or
// deleted, which a swap in one step never does.
class NameWatch final
{
public:
    NameWatch(const QString& folder, const QString& name) : m_name(name.toStdString())
    {
        m_fd = inotify_init1(IN_NONBLOCK);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_DELETE | IN_MOVED_FROM);
    }
    ~NameWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    NameWatch(const NameWatch&) = delete;
    NameWatch& operator=(const NameWatch&) = delete;

    bool Valid() const { return m_fd >= 0; }
    // Whether the name left the folder at any moment since the watch began.
    bool NameWentAway()
    {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t length = read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return m_gone;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && m_name == event->name)
                    m_gone = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    std::string m_name;
    int m_fd = -1;
    bool m_gone = false;
};

} // namespace

class ModuleUpdate : public ::testing::Test
{
protected:
    // Starts the simulator offering the second module build at `version`, signed as `signing` says,
    // under the client file name `clientName`.
    void Start(const std::string& version, const std::string& signing = "valid",
               const std::string& clientName = "rules.so")
    {
        ASSERT_TRUE(dir.CopyFromDist(QStringLiteral("rules.so")));
        sim = std::make_unique<SimLauncher>(VINDARO_SITESIM,
                                            std::vector<std::string>{"--module-file", RULES_NEXT, "--module-version",
                                                                     version, "--module-signing", signing,
                                                                     "--module-name=" + clientName, "--articles",
                                                                     "200"},
                                            dir.Path().toStdString());
        ASSERT_TRUE(sim->start()) << sim->error();
        module = std::make_unique<TTestPlugIn>(dir.Path());
        ASSERT_TRUE(module->Load()) << module->LastError().toStdString();
        updater = std::make_unique<TModuleUpdater>(*module);
        updater->SetProductVersion(Version());
        updater->SetInfoUrl(QUrl(QString::fromStdString(sim->baseUrl() + "/update.htm")));
        updater->SetPublicKey(DemoKey);
        updater->SetConfirmation([this](const UpdateInfo& info, const QByteArray&) {
            offered = info.version;
            return true;
        });
        QObject::connect(updater.get(), &TModuleUpdater::Status, [this](const QString& s) { statuses << s; });
        original = readAll(dir.File(QStringLiteral("rules.so")));
    }

    void Run()
    {
        QSignalSpy finished(updater.get(), &TModuleUpdater::Finished);
        updater->Check();
        ASSERT_TRUE(finished.wait(30000));
    }

    QString Version()
    {
        auto getVersion = VINDARO_RESOLVE(*module, GetVersion);
        return getVersion ? QString::fromLatin1(getVersion()) : QString();
    }

    ScopedFakeServices services;
    TempProgramDir dir;
    std::unique_ptr<SimLauncher> sim;
    std::unique_ptr<TTestPlugIn> module;
    std::unique_ptr<TModuleUpdater> updater;
    QStringList statuses;
    QString offered;
    QByteArray original;
};

TEST_F(ModuleUpdate, SameVersionOnThePageIsNoUpdate)
{
    Start("105");
    Run();
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(statuses.last(), QStringLiteral("Es konnte keine Aktualisierung gefunden werden"));
    EXPECT_EQ(Version(), QStringLiteral("105"));
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(ModuleUpdate, SignedNewerModuleReplacesTheLoadedOneWithoutRestart)
{
    Start("106");
    Run();
    EXPECT_EQ(offered, QStringLiteral("106"));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Lade rules.so")));
    EXPECT_EQ(statuses.last(), QStringLiteral("Aktualisierung erfolgreich abgeschlossen"));
    EXPECT_TRUE(services.messages.Empty()) << services.messages.LastText().toStdString();
    EXPECT_EQ(Version(), QStringLiteral("106"));
    EXPECT_EQ(readAll(dir.File(QStringLiteral("rules.so"))), readAll(QStringLiteral(RULES_NEXT)));
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("rules.so.old"))));

    // A search reaches the site through the new module.
    CurrencyMemTable currencies;
    VINDARO_RESOLVE(*module, ReadCurrPnt)(&currencies);
    ResultMemTable table;
    TDbReturning holder{&table, nullptr};
    TDbReturning* variable = &holder;
    VINDARO_RESOLVE(*module, SearchEbayPnt)(variable, &currencies, "", 0, "", 0, 0, "", "", "", 0, "", "");
    ASSERT_NE(variable, nullptr);
    EXPECT_FALSE(table.Rows().empty());
    FreeText(holder.total);
}

TEST_F(ModuleUpdate, UnsignedOrTamperedModuleIsRefusedAndTheOldOneAnswers)
{
    for (const char* signing : {"missing", "tampered"}) {
        SCOPED_TRACE(signing);
        Start("106", signing);
        Run();
        EXPECT_EQ(offered, QStringLiteral("106"));
        EXPECT_EQ(statuses.last(), QStringLiteral("Fehler: Signatur ungültig!"));
        ASSERT_EQ(services.messages.Shown().size(), 1u);
        EXPECT_EQ(services.messages.Shown().front().icon, MessageIcon::Error);
        EXPECT_EQ(Version(), QStringLiteral("105"));
        EXPECT_EQ(readAll(dir.File(QStringLiteral("rules.so"))), original);
        EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("rules.so.download"))));
        services.messages.Clear();
        statuses.clear();
        offered.clear();
        updater.reset();
        module.reset();
        sim.reset();
    }
}

TEST_F(ModuleUpdate, SignatureOfAnotherKeyIsRefused)
{
    Start("106");
    updater->SetPublicKey(QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="));
    Run();
    EXPECT_EQ(Version(), QStringLiteral("105"));
    EXPECT_EQ(statuses.last(), QStringLiteral("Fehler: Signatur ungültig!"));
}

TEST_F(ModuleUpdate, UnreachablePageGivesTheDownloadErrorBox)
{
    Start("106");
    updater->SetInfoUrl(QUrl(QString::fromStdString(sim->baseUrl() + "/fehlt.htm")));
    Run();
    ASSERT_EQ(services.messages.Shown().size(), 1u);
    EXPECT_TRUE(services.messages.LastText().startsWith(
        QStringLiteral("Beim Herunterladen der Aktualisierung ist ein Fehler aufgetreten!\n")));
    EXPECT_TRUE(services.messages.LastText().endsWith(QStringLiteral("/fehlt.htm")));
    EXPECT_EQ(Version(), QStringLiteral("105"));
}

TEST_F(ModuleUpdate, MissingDownloadedFileOnlySaysSo)
{
    Start("106");
    EXPECT_FALSE(updater->InstallDownloaded(dir.File(QStringLiteral("weg.so"))));
    EXPECT_EQ(statuses.last(), QStringLiteral("Fehler: Datei nicht gefunden!"));
    EXPECT_EQ(Version(), QStringLiteral("105"));
}

TEST_F(ModuleUpdate, FileThatIsNoModuleLeavesTheOldOneInUse)
{
    Start("106");
    ASSERT_TRUE(dir.Write(QStringLiteral("kaputt.so"), QByteArrayLiteral("kein Modul")));
    EXPECT_FALSE(updater->InstallDownloaded(dir.File(QStringLiteral("kaputt.so"))));
    ASSERT_EQ(services.messages.Shown().size(), 1u);
    EXPECT_TRUE(
        services.messages.LastText().contains(QStringLiteral("konnte nicht als Konfigurationsdatei registriert")));
    EXPECT_EQ(Version(), QStringLiteral("105"));
    EXPECT_EQ(readAll(dir.File(QStringLiteral("rules.so"))), original);
}

// The page is read over plain http: whatever client file name it gives, the download is saved
// under the program's own name, and no file of the user's is written or replaced.
TEST_F(ModuleUpdate, PageNamesNoFileThatIsWritten)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QByteArray userBytes = QByteArrayLiteral("[Main]\nUsername=hans\n");
    ASSERT_TRUE(QFile(elsewhere.filePath(QStringLiteral("kor.ini"))).open(QIODevice::WriteOnly));
    struct Case
    {
        std::string name;  // what the page gives
        QString shown;     // the status text "Lade ..."
    };
    const Case cases[] = {
        {"db.sqlite", QStringLiteral("Lade db.sqlite")},
        {"kor.ini", QStringLiteral("Lade kor.ini")},
        {"cols.dat", QStringLiteral("Lade cols.dat")},
        {"../kor.ini", QStringLiteral("Lade kor.ini")},
        {elsewhere.filePath(QStringLiteral("kor.ini")).toStdString(), QStringLiteral("Lade kor.ini")},
        {"", QStringLiteral("Lade rules.so")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* file : {"db.sqlite", "kor.ini", "cols.dat"})
            ASSERT_TRUE(dir.Write(QString::fromLatin1(file), userBytes + file));
        {
            QFile outside(elsewhere.filePath(QStringLiteral("kor.ini")));
            ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
            outside.write(userBytes);
        }
        Start("106", "valid", c.name);
        Run();
        EXPECT_TRUE(statuses.contains(c.shown)) << statuses.join(u'|').toStdString();
        EXPECT_EQ(statuses.last(), QStringLiteral("Aktualisierung erfolgreich abgeschlossen"));
        EXPECT_EQ(Version(), QStringLiteral("106"));
        for (const char* file : {"db.sqlite", "kor.ini", "cols.dat"})
            EXPECT_EQ(readAll(dir.File(QString::fromLatin1(file))), userBytes + file) << file;
        EXPECT_EQ(readAll(elsewhere.filePath(QStringLiteral("kor.ini"))), userBytes);
        EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("rules.so.download"))));
        services.messages.Clear();
        statuses.clear();
        updater.reset();
        module.reset();
        sim.reset();
    }
}

// The module file is there at every moment of a swap (a crash or a starting Klaxira finds one):
// the new module is renamed over the old one, which stays as a second name until the new one loads.
TEST_F(ModuleUpdate, TheModuleFileNeverGoesAwayDuringTheSwapOrItsRollback)
{
    Start("106");
    {
        NameWatch watch(dir.Path(), QStringLiteral("rules.so"));
        ASSERT_TRUE(watch.Valid());
        Run();
        EXPECT_EQ(Version(), QStringLiteral("106"));
        EXPECT_FALSE(watch.NameWentAway());
    }
    // A file that is no module: the old one comes back, again without a moment of no file.
    ASSERT_TRUE(dir.Write(QStringLiteral("kaputt.so"), QByteArrayLiteral("kein Modul")));
    NameWatch watch(dir.Path(), QStringLiteral("rules.so"));
    EXPECT_FALSE(updater->InstallDownloaded(dir.File(QStringLiteral("kaputt.so"))));
    EXPECT_EQ(Version(), QStringLiteral("106"));
    EXPECT_EQ(readAll(dir.File(QStringLiteral("rules.so"))), readAll(QStringLiteral(RULES_NEXT)));
    EXPECT_FALSE(watch.NameWentAway());
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("rules.so.old"))));
}

// While a call into the module runs (the fetcher lets events run), the module is not swapped: the
// holder refuses to unload it, and a finished download waits until the call has returned.
TEST_F(ModuleUpdate, AModuleInUseIsNotSwappedUntilItsCallHasReturned)
{
    Start("106");
    {
        const TTestPlugIn::CallScope running(*module);
        EXPECT_FALSE(module->Unload());
        EXPECT_TRUE(module->IsLoaded());
        QSignalSpy finished(updater.get(), &TModuleUpdater::Finished);
        updater->Check();
        ASSERT_TRUE(QTest::qWaitFor([this] {
            return statuses.contains(QStringLiteral("Warte, bis der laufende Vorgang beendet ist..."));
        }, 30000));
        QTest::qWait(600);
        EXPECT_TRUE(finished.isEmpty());
        EXPECT_EQ(readAll(dir.File(QStringLiteral("rules.so"))), original);
        EXPECT_TRUE(module->IsLoaded());
    }
    QSignalSpy finished(updater.get(), &TModuleUpdater::Finished);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(statuses.last(), QStringLiteral("Aktualisierung erfolgreich abgeschlossen"));
    EXPECT_EQ(Version(), QStringLiteral("106"));
}
