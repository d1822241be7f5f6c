// Archiving article pages through the built module against the site simulator on loopback: the
// kept page opens from its folder alone with its pictures, its addresses are rewritten, a missing or
// a huge picture leaves the page archived with a note, a copy cut short is redone, the stop panel
// leaves nothing behind; and a hostile page writes only inside its folder and within the caps.

#include "archivefolder.h"
#include "archiverun.h"
#include "archivesite.h"
#include "fakeservices.h"
#include "loopbackserver.h"
#include "pagerewriter.h"
#include "programdir.h"
#include "refreshrun.h"
#include "simlauncher.h"
#include "testplugin.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sstream>

namespace {

constexpr qint64 kEpoch = 1700000000;

struct Listed
{
    qint64 number = 0;
    std::set<std::string> flags;
    int pictures = 0;
    bool Has(const std::string& flag) const { return flags.count(flag) > 0; }
};

class RecordedProgress final : public IRunProgress
{
public:
    void ShowStatus(const QString& text) override
    {
        texts << text;
        if (onStatus)
            onStatus(text);
    }
    bool ShowPanels(const QString&) override
    {
        panels = true;
        return true;
    }
    void SetGaugePosition(int) override {}
    void HidePanels() override { panels = false; }
    bool StopRequested() const override { return false; }

    QStringList texts;
    bool panels = false;
    std::function<void(const QString&)> onStatus;
};

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below `root`, relative to it.
QStringList FilesBelow(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The values of the picture attributes of a kept page.
QStringList PictureSources(const QByteArray& page)
{
    QStringList sources;
    static const QRegularExpression src(QStringLiteral("<img[^>]*\\ssrc=\"([^\"]*)\""),
                                        QRegularExpression::CaseInsensitiveOption);
    auto it = src.globalMatch(QString::fromLatin1(page));
    while (it.hasNext())
        sources << it.next().captured(1);
    return sources;
}

class ArchiveEndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sim = new SimLauncher(VINDARO_SITESIM, {"--seed", "3", "--articles", "600", "--epoch", std::to_string(kEpoch),
                                                "--freeze-clock", std::to_string(kEpoch)});
        if (!sim->start()) {
            startError = sim->error();
            return;
        }
        catalogue.clear();
        for (const std::vector<std::string>& f : SimCatalogueFields(Control("/_sim/catalogue"))) {
            Listed a;
            a.number = std::stoll(f.at(0));
            std::stringstream flags(f.at(2));
            for (std::string flag; std::getline(flags, flag, ',');) {
                a.flags.insert(flag);
                if (flag.rfind("pictures", 0) == 0)
                    a.pictures = std::stoi(flag.substr(8));
            }
            catalogue.push_back(a);
        }
    }

    static void TearDownTestSuite()
    {
        delete sim;
        sim = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(startError.empty()) << "sitesim did not start: " << startError;
        Control("/_sim/reset");
        ASSERT_TRUE(dir.CopyFromDist(QStringLiteral("rules.so")));
        ASSERT_TRUE(dir.WriteRulesIni(QString::fromStdString(sim->baseUrl())));
        plugin = std::make_unique<TTestPlugIn>(dir.Path());
        folder = std::make_unique<ArchiveFolder>(dir.File(QStringLiteral("Archiv")));
        services.clock.Set(QDateTime(QDate(2023, 11, 14), QTime(23, 13, 20)));
        run = std::make_unique<ArchiveRun>(*folder, ModuleArchiveSite(*plugin), &progress);
        ArchiveRun::Limits limits;
        limits.pauseMs = 0;
        run->SetLimits(limits);
    }

    static std::string Control(const std::string& target)
    {
        httplib::Client client("127.0.0.1", sim->port());
        client.set_url_encode(false);
        const auto result = client.Get(target.c_str());
        return result ? result->body : std::string();
    }

    static QByteArray Fetch(const QUrl& url)
    {
        httplib::Client client(url.host().toStdString(), url.port());
        const auto result = client.Get(url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString());
        return result && result->status == 200 ? QByteArray::fromStdString(result->body) : QByteArray();
    }

    // An article with pictures whose flags match.
    static const Listed* Find(const std::function<bool(const Listed&)>& match)
    {
        for (const Listed& a : catalogue) {
            if (a.Has("picture") && match(a))
                return &a;
        }
        return nullptr;
    }

    // Archives the articles and waits for the run to end (at most a minute).
    void Archive(const QList<qint64>& ids)
    {
        QEventLoop loop;
        QObject::connect(run.get(), &ArchiveRun::Finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        run->Enqueue(ids);
        if (run->Running())
            loop.exec();
        ASSERT_FALSE(run->Running());
    }

    ScopedFakeServices services;
    TempProgramDir dir;
    RecordedProgress progress;
    std::unique_ptr<TTestPlugIn> plugin;
    std::unique_ptr<ArchiveFolder> folder;
    std::unique_ptr<ArchiveRun> run;

    static inline SimLauncher* sim = nullptr;
    static inline std::string startError;
    static inline std::vector<Listed> catalogue;
};

TEST_F(ArchiveEndToEnd, KeptPageHasEveryPictureAsTheSiteSentIt)
{
    const Listed* a = Find([](const Listed& l) {
        return l.pictures >= 5 && !l.Has("missingpicture") && !l.Has("hugepicture");
    });
    ASSERT_NE(a, nullptr);
    Archive({a->number});

    const std::optional<ArchiveFolder::Copy> copy = folder->Latest(a->number);
    ASSERT_TRUE(copy.has_value()) << progress.texts.join(u'\n').toStdString();
    EXPECT_TRUE(copy->notes.isEmpty()) << copy->notes.join(u'\n').toStdString();
    EXPECT_EQ(copy->archived, services.clock.Now());
    EXPECT_EQ(copy->address, QStringLiteral("%1/ws/eBayISAPI.dll?ViewItem&item=%2")
                                 .arg(QString::fromStdString(sim->baseUrl()))
                                 .arg(a->number));
    EXPECT_EQ(progress.texts.last(), QStringLiteral("Archivierung abgeschlossen"));
    EXPECT_FALSE(progress.panels);

    // The page as the site sent it.
    const QByteArray original = ReadFile(QDir(copy->folder).filePath(QStringLiteral("original.html")));
    EXPECT_EQ(original, Fetch(QUrl(copy->address)));

    // Every picture it shows and the large photo behind the first: a local file with the site's bytes.
    const QByteArray kept = ReadFile(copy->PageFile());
    const PageRewriter site(original, QUrl(copy->address));
    const QList<QUrl> shown = site.Pictures();
    EXPECT_EQ(copy->pictures, shown.size() + 1); // the large photo is a link, known to the module
    const QStringList sources = PictureSources(kept);
    ASSERT_EQ(sources.size(), PictureSources(original).size());
    for (int i = 0; i < sources.size(); ++i) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^bild-\\d+\\.(jpg|png|gif|bmp)$")).match(sources[i]).hasMatch())
            << sources[i].toStdString();
        const QUrl remote = PageRewriter::Resolve(PictureSources(original)[i].toLatin1(), QUrl(copy->address));
        EXPECT_EQ(ReadFile(QDir(copy->folder).filePath(sources[i])), Fetch(remote)) << sources[i].toStdString();
    }
    const QString large = QStringLiteral("/pict/%1_1_gross.jpg").arg(a->number);
    EXPECT_TRUE(original.contains(large.toLatin1()));
    EXPECT_FALSE(kept.contains(large.toLatin1()));
    EXPECT_EQ(copy->size, folder->ArticleSize(a->number) - QFileInfo(QDir(copy->folder).filePath(
                                                              QStringLiteral("index.ini"))).size());
}

TEST_F(ArchiveEndToEnd, KeptPageLinksLeadToTheSiteAndItsPicturesStayLocal)
{
    const Listed* a = Find([](const Listed& l) { return l.pictures >= 2 && !l.Has("hugepicture"); });
    ASSERT_NE(a, nullptr);
    Archive({a->number});
    const auto copy = folder->Latest(a->number);
    ASSERT_TRUE(copy.has_value());
    const QByteArray kept = ReadFile(copy->PageFile());
    const QByteArray base = QByteArray::fromStdString(sim->baseUrl());

    // Relative links of the page ("/aw-cgi/...MakeTrack", "/help/...", "/") are now absolute.
    EXPECT_FALSE(kept.contains("href=\"/"));
    EXPECT_FALSE(kept.contains("src=\"/"));
    EXPECT_TRUE(kept.contains(QByteArray("href=\"" + base + "/aw-cgi/eBayISAPI.dll?MakeTrack&amp;item=" +
                                         QByteArray::number(a->number) + "\"")));
    // In-page anchors stay.
    EXPECT_TRUE(kept.contains("href=\"#ebayphotohosting\""));
    // No picture of the article is fetched from the site any more.
    EXPECT_FALSE(kept.contains(QByteArray(base + "/pict/")));
    // The text between the addresses is the site's.
    EXPECT_TRUE(kept.contains("<!-- begin description -->"));
}

TEST_F(ArchiveEndToEnd, MissingOrHugePictureLeavesThePageArchivedWithANote)
{
    struct Case
    {
        const char* flag;
        const char* note;
    };
    for (const Case& c : {Case{"missingpicture", "Bild fehlt (HTTP 404)"}, Case{"hugepicture", "Bild zu groß"}}) {
        SCOPED_TRACE(c.flag);
        const Listed* a = Find([&](const Listed& l) { return l.Has(c.flag); });
        ASSERT_NE(a, nullptr);
        Archive({a->number});
        const auto copy = folder->Latest(a->number);
        ASSERT_TRUE(copy.has_value());
        ASSERT_EQ(copy->notes.size(), 1);
        EXPECT_TRUE(copy->notes[0].startsWith(QString::fromUtf8(c.note))) << copy->notes[0].toStdString();
        // Every other picture is kept (the large photo behind the first counts too).
        const QByteArray original = ReadFile(QDir(copy->folder).filePath(QStringLiteral("original.html")));
        EXPECT_EQ(copy->pictures, PageRewriter(original, QUrl(copy->address)).Pictures().size() + 1 - 1);
        // Nothing of the lost picture stays, and the copy keeps within its cap.
        const ArchiveRun::Limits limits;
        for (const QString& file : FilesBelow(copy->folder))
            EXPECT_LE(QFileInfo(QDir(copy->folder).filePath(file)).size(), limits.pictureBytes) << file.toStdString();
        EXPECT_LE(folder->ArticleSize(a->number), limits.copyBytes);
    }
}

TEST_F(ArchiveEndToEnd, CopyCutShortIsNeverWholeAndRedoneAtTheNextTry)
{
    const Listed* a = Find([](const Listed& l) { return l.pictures >= 3 && !l.Has("hugepicture"); });
    ASSERT_NE(a, nullptr);
    // What a program killed while writing leaves: the files so far, with no index or a cut one.
    const QString article = folder->ArticleFolder(a->number);
    struct Cut
    {
        const char* name;
        QByteArray index;
    };
    for (const Cut& cut : {Cut{"no index", QByteArray()}, Cut{"cut index", "[Archiv]\nArtikel=1\nAdresse=http://x\n"}}) {
        SCOPED_TRACE(cut.name);
        ASSERT_TRUE(folder->Remove(a->number));
        ASSERT_TRUE(QDir().mkpath(article + QStringLiteral("/1")));
        QFile page(article + QStringLiteral("/1/seite.html"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html><body><img src=\"bild-1.jpg\">");
        page.close();
        if (!cut.index.isEmpty()) {
            QFile index(article + QStringLiteral("/1/index.ini"));
            ASSERT_TRUE(index.open(QIODevice::WriteOnly));
            index.write(cut.index);
        }
        EXPECT_FALSE(folder->HasArchive(a->number));
        EXPECT_TRUE(folder->Copies(a->number).isEmpty());

        Archive({a->number});
        const QList<ArchiveFolder::Copy> copies = folder->Copies(a->number);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(copies[0].number, 1);
        EXPECT_GT(copies[0].pictures, 0);
        EXPECT_NE(ReadFile(copies[0].PageFile()), QByteArray("<html><body><img src=\"bild-1.jpg\">"));
    }

    // A whole copy stays when the article is archived again; the new one is the next counter.
    Archive({a->number});
    const QList<ArchiveFolder::Copy> copies = folder->Copies(a->number);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(folder->Latest(a->number)->number, 2);
}

TEST_F(ArchiveEndToEnd, StopEndsTheRunAndLeavesNoUnfinishedCopy)
{
    const Listed* a = Find([](const Listed& l) { return l.pictures >= 4 && !l.Has("hugepicture"); });
    const Listed* b = Find([&](const Listed& l) { return l.number != a->number; });
    ASSERT_NE(a, nullptr);
    // Pictures arrive slowly; the stop comes while the second picture is on its way.
    Control("/_sim/fault?scope=/pict/&latency=200");
    progress.onStatus = [this](const QString& text) {
        if (text.contains(QStringLiteral("(Bild 2 von")))
            QTimer::singleShot(50, run.get(), &ArchiveRun::Cancel);
    };
    Archive({a->number, b->number});
    EXPECT_EQ(progress.texts.last(), QStringLiteral("Archivierung nach 0 Artikeln vom Benutzer abgebrochen"));
    EXPECT_FALSE(progress.panels);
    EXPECT_FALSE(folder->HasArchive(a->number));
    EXPECT_FALSE(folder->HasArchive(b->number));
    EXPECT_EQ(FilesBelow(folder->Root()), QStringList());
}

TEST_F(ArchiveEndToEnd, UnknownArticleIsNotArchived)
{
    Control("/_sim/fault?missing=1234567890");
    QStringList errors;
    QObject::connect(run.get(), &ArchiveRun::Archived, [&](qint64, bool whole, const QString& error) {
        if (!whole)
            errors << error;
    });
    Archive({1234567890});
    EXPECT_FALSE(folder->HasArchive(1234567890));
    EXPECT_EQ(errors, QStringList{QStringLiteral("Die Artikelseite konnte nicht geladen werden (HTTP 404).")});
    EXPECT_EQ(FilesBelow(folder->Root()), QStringList());
}

// A page written to harm whoever keeps it.
class HostileArchive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.Routes().Get("/a/b/item", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(page, "text/html");
        });
        // Before the pattern below, which would answer it too.
        server.Routes().Get("/big.png", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(3 * 1024 * 1024, 'p'), "image/png");
        });
        server.Routes().Get(R"(/.*\.(gif|png))", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string("GIF89a") + std::string(200, 'x'), "image/gif");
        });
        server.Start();
        folder = std::make_unique<ArchiveFolder>(root.filePath(QStringLiteral("Archiv")));
        ArchiveRun::Site site;
        site.articleAddress = [this](qint64) { return QString::fromStdString(server.Base() + "/a/b/item"); };
        site.pictureLinks = [](const QByteArray&) {
            return QList<QByteArray>{"../../etc/passwd.png", "file:///etc/hostname.png"};
        };
        run = std::make_unique<ArchiveRun>(*folder, site, nullptr);
        limits.pauseMs = 0;
        limits.pictureBytes = 1024 * 1024;
        limits.copyBytes = 2 * 1024 * 1024;
        run->SetLimits(limits);
    }

    void Archive()
    {
        QEventLoop loop;
        QObject::connect(run.get(), &ArchiveRun::Finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        run->Enqueue({42});
        if (run->Running())
            loop.exec();
    }

    ScopedFakeServices services;
    QTemporaryDir root;
    LoopbackServer server;
    std::string page;
    ArchiveRun::Limits limits;
    std::unique_ptr<ArchiveFolder> folder;
    std::unique_ptr<ArchiveRun> run;
};

TEST_F(HostileArchive, WritesOnlyInsideItsFolderAndWithinItsCaps)
{
    page = "<html><body>\n"
           "<img src=\"../../../../../../tmp/escape.gif\">\n"
           "<img src=\"/etc/passwd.gif\">\n"
           "<img src=\"..%2F..%2Fup.gif\">\n"
           "<img src='data:image/gif;base64,R0lGODlhAQABAAAAACw='>\n"
           "<img src=\"file:///etc/passwd\">\n"
           "<img src=\"javascript:alert(1)\">\n"
           "<img src=\"/big.png\">\n"
           "<img src=\"http://elsewhere.invalid/tracker.gif\">\n"
           "<a href=\"../../etc/passwd.png\">x</a>\n"
           "<td background=\"x&amp;y.gif\">\n"
           "<img src=\"name with blanks.gif\"><img src=\"&quot;&gt;&lt;script&gt;.gif\">\n";
    for (int i = 0; i < 10000; ++i)
        page += "<img src=\"p" + std::to_string(i) + ".gif\">";
    page += "\n</body></html>\n";
    Archive();

    const auto copy = folder->Latest(42);
    ASSERT_TRUE(copy.has_value());
    // Every file is in the copy's folder and named by a counter.
    const QStringList files = FilesBelow(root.path());
    ASSERT_FALSE(files.isEmpty());
    static const QRegularExpression allowed(
        QStringLiteral("^Archiv/42/1/(original\\.html|seite\\.html|index\\.ini|bild-\\d+\\.(gif|png|jpg|bmp|webp|bin))$"));
    for (const QString& file : files)
        EXPECT_TRUE(allowed.match(file).hasMatch()) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/escape.gif")));
    // At most the cap of pictures, and no more bytes than the copy may take.
    EXPECT_LE(files.size(), limits.pictures + 3);
    EXPECT_LE(folder->ArticleSize(42), limits.copyBytes + 4096);
    EXPECT_TRUE(copy->notes.join(u'\n').contains(QStringLiteral("nicht archiviert (mehr als 200)")))
        << copy->notes.join(u'\n').toStdString();
    EXPECT_TRUE(copy->notes.join(u'\n').contains(QStringLiteral("Bild zu groß"))) << copy->notes.join(u'\n').toStdString();
    // A picture of another server is not asked for: it stays a remote address the offline view blocks.
    EXPECT_TRUE(copy->notes.contains(
        QStringLiteral("Bild nicht archiviert (nicht von der Seite): http://elsewhere.invalid/tracker.gif")));

    // The kept page: its data address and its non-addresses as they were; the rest local or absolute.
    const QByteArray kept = ReadFile(copy->PageFile());
    EXPECT_TRUE(kept.contains("src='data:image/gif;base64,R0lGODlhAQABAAAAACw='"));
    EXPECT_TRUE(kept.contains("src=\"javascript:alert(1)\""));
    EXPECT_TRUE(kept.contains("src=\"file:///etc/passwd\"")); // not fetched; the offline view blocks it
    EXPECT_FALSE(kept.contains("src=\"../"));
    EXPECT_FALSE(kept.contains("<script>"));
    const QByteArray base = QByteArray::fromStdString(server.Base());
    EXPECT_TRUE(kept.contains("<img src=\"bild-1.gif\">")); // ../../tmp/escape.gif, fetched from the site's /tmp/
    EXPECT_TRUE(kept.contains("href=\"bild-")); // the module's picture link
    EXPECT_TRUE(kept.contains("<img src=\"http://elsewhere.invalid/tracker.gif\">"));
}

TEST_F(HostileArchive, PageOverItsCapIsNotKept)
{
    page = std::string(9 * 1024 * 1024, 'a');
    Archive();
    EXPECT_FALSE(folder->HasArchive(42));
    EXPECT_EQ(FilesBelow(root.path()), QStringList());
}

} // namespace
