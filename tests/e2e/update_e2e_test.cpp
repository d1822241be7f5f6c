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
#include <gtest/gtest.h>
#include <memory>

namespace {

// The simulator's demo key (tools/sitesim/README.md).
const QString DemoKey = QStringLiteral("Bze8D9LzX9W+WAtiPZA/01ZE498Ic18UoTRQjRboYZM=");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ModuleUpdate : public ::testing::Test
{
protected:
    // Starts the simulator offering the second module build at `version`, signed as `signing` says.
    void Start(const std::string& version, const std::string& signing = "valid")
    {
        ASSERT_TRUE(dir.CopyFromDist(QStringLiteral("rules.so")));
        sim = std::make_unique<SimLauncher>(VINDARO_SITESIM,
                                            std::vector<std::string>{"--module-file", RULES_NEXT, "--module-version",
                                                                     version, "--module-signing", signing, "--articles",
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
    EXPECT_TRUE(statuses.contains(QStringLiteral("Lade rules.so.download")));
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
