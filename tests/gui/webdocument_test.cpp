// The login fill and the page import in the real browser engine, against the simulator's pages: the
// scripts that fill, tick, submit and read work on a real document. The engine module is part of
// every build, so one that does not load, or a page that does not come, fails the test.

#include "archivefolder.h"
#include "archiverun.h"
#include "archivesite.h"
#include "browserpage.h"
#include "cp1252.h"
#include "fakeservices.h"
#include "importfrm.h"
#include "loginfill.h"
#include "programdir.h"
#include "qtestmain.h"
#include "referencedata.h"
#include "secretstore.h"
#include "simlauncher.h"
#include "testplugin.h"
#include "webengineapi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLibrary>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace {

// A browser page over the engine library of the built program directory.
class EnginePage final : public BrowserPage
{
    Q_OBJECT

public:
    EnginePage(CreateWebViewFn create)
    {
        auto* layout = new QVBoxLayout(this);
        WebViewEvents events;
        events.documentComplete = [this] {
            emit DocumentComplete();
        };
        m_view = create(this, events);
        layout->addWidget(m_view->Widget());
    }
    void Navigate(const QUrl& url) override { m_view->Navigate(url); }
    void Refresh() override {}
    void Back() override {}
    void Forward() override {}
    void Stop() override {}
    QUrl Url() const override { return m_view->Url(); }
    QString Title() const override { return m_view->Title(); }
    bool IsBusy() const override { return false; }
    bool CanGoBack() const override { return false; }
    bool CanGoForward() const override { return false; }
    void RunScript(const QString& script, const std::function<void(const QVariant&)>& done) override
    {
        m_view->RunScript(
            script, done ? done : [](const QVariant&) {});
    }
    void KeepOffline(const QString& folder) override { m_view->KeepOffline(folder); }

private:
    IWebView* m_view = nullptr;
};

// The simulator's control answers; the catalogue listing is Windows-1252 like the pages.
QString simText(const std::string& base, const char* path = "/_sim/state")
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QString::fromStdString(base + path))));
    QSignalSpy done(reply, &QNetworkReply::finished);
    done.wait(5000);
    const QByteArray bytes = reply->readAll();
    const QString text = FromWin1252(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    delete reply;
    return text;
}

} // namespace

class WebDocumentTest : public QObject
{
    Q_OBJECT

private:
    // Long enough for the engine's first start on a loaded machine under the sanitizers.
    static constexpr int PageLoadMs = 60000;

    CreateWebViewFn m_create = nullptr;
    TempProgramDir m_dir;
    std::unique_ptr<SimLauncher> m_sim;

    // A page of the simulator, shown and loaded; null when it did not load in time.
    std::unique_ptr<EnginePage> loadedPage(const std::string& path)
    {
        auto page = std::make_unique<EnginePage>(m_create);
        page->resize(800, 600);
        page->show();
        QSignalSpy loaded(page.get(), &BrowserPage::DocumentComplete);
        page->Navigate(QUrl(QString::fromStdString(m_sim->baseUrl() + path)));
        if (!loaded.wait(PageLoadMs))
            return nullptr;
        return page;
    }

    LoginFillSettings settings()
    {
        return {QUrl(QString::fromStdString(m_sim->baseUrl() + "/aw-cgi/eBayISAPI.dll?MyEbayLogin")),
                QStringLiteral("userid"), QStringLiteral("pass"), QStringLiteral("keepMeSignInOption"),
                QStringLiteral("hans")};
    }

private slots:
    void initTestCase()
    {
        static QLibrary library(QDir(QStringLiteral(VINDARO_DIST_DIR)).filePath(QStringLiteral("webengine.so")));
        m_create = reinterpret_cast<CreateWebViewFn>(library.resolve(CreateWebViewName));
        QVERIFY2(m_create,
                 qPrintable(QStringLiteral("the browser engine module does not load: ") + library.errorString()));
        QVERIFY(m_dir.CopyFromDist(QStringLiteral("rules.so")));
        m_sim = std::make_unique<SimLauncher>(VINDARO_SITESIM, std::vector<std::string>{"--articles", "50"},
                                              m_dir.Path().toStdString());
        QVERIFY2(m_sim->start(), m_sim->error().c_str());
    }

    void cleanupTestCase() { m_sim.reset(); }

    // An archived article page opens from its folder alone: with the simulator stopped every picture
    // shows, and nothing outside the folder is asked for, neither the page's remote addresses nor a
    // file beside the folder; the page's own scripts do not run.
    void archivedCopyOpensOfflineWithItsPictures()
    {
        ScopedFakeServices services;
        TempProgramDir dir;
        QVERIFY(dir.CopyFromDist(QStringLiteral("rules.so")));
        auto sim = std::make_unique<SimLauncher>(VINDARO_SITESIM, std::vector<std::string>{"--articles", "200"},
                                                 dir.Path().toStdString());
        QVERIFY2(sim->start(), sim->error().c_str());
        QString number;
        for (const QString& line : simText(sim->baseUrl(), "/_sim/catalogue").split(QLatin1Char('\n'))) {
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f.size() > 2 && f[2].contains(QStringLiteral("pictures4")) && !f[2].contains(QStringLiteral("huge")) &&
                !f[2].contains(QStringLiteral("missing"))) {
                number = f[0];
                break;
            }
        }
        QVERIFY(!number.isEmpty());
        TTestPlugIn module(dir.Path());
        ArchiveFolder folder(dir.File(QStringLiteral("Archiv")));
        ArchiveRun run(folder, ModuleArchiveSite(module), nullptr);
        QSignalSpy finished(&run, &ArchiveRun::Finished);
        run.Enqueue({number.toLongLong()});
        QVERIFY(finished.wait(30000));
        const auto copy = folder.Latest(number.toLongLong());
        QVERIFY(copy.has_value());
        QVERIFY(copy->pictures >= 5); // four photos, the large one behind the first, the site's own

        // What the page may not reach: a file beside the folder, the simulator's pages, a script.
        const QStringList jpegs = QDir(copy->folder).entryList({QStringLiteral("bild-*.jpg")});
        QVERIFY(!jpegs.isEmpty());
        QVERIFY(QFile::copy(QDir(copy->folder).filePath(jpegs.first()), dir.File(QStringLiteral("Archiv/draussen.jpg"))));
        QFile page(copy->PageFile());
        QVERIFY(page.open(QIODevice::ReadOnly));
        const qsizetype kept = QString::fromLatin1(page.readAll()).count(QStringLiteral("<img"), Qt::CaseInsensitive);
        page.close();
        QVERIFY(page.open(QIODevice::Append));
        const QByteArray remote = QByteArray::fromStdString(sim->baseUrl());
        page.write("<img id=\"outside\" src=\"../../draussen.jpg\"><img id=\"remote\" src=\"" + remote +
                   "/aw/pics/x.gif\"><script src=\"" + remote + "/s.js\"></script>"
                   "<script>document.title = 'lief';</script>");
        page.close();
        QVERIFY(sim->stop());

        auto shown = std::make_unique<EnginePage>(m_create);
        shown->resize(800, 600);
        shown->show();
        shown->KeepOffline(copy->folder);
        QSignalSpy loaded(shown.get(), &BrowserPage::DocumentComplete);
        shown->Navigate(QUrl::fromLocalFile(copy->PageFile()));
        QVERIFY(loaded.wait(PageLoadMs));
        // Asks the page for its pictures' widths, -1 for one not decoded yet.
        auto pictureWidths = [&shown] {
            auto result = std::make_shared<std::optional<QVariantList>>();
            shown->RunScript(QStringLiteral("Array.from(document.images).map(i => i.complete ? i.naturalWidth : -1)"),
                             [result](const QVariant& v) { *result = v.toList(); });
            QElapsedTimer waited;
            waited.start();
            while (!result->has_value() && waited.elapsed() < 5000)
                QTest::qWait(20);
            return result->value_or(QVariantList());
        };
        QVariantList widths;
        // Pictures decode after the load ends; ask until every one has.
        QTRY_VERIFY_WITH_TIMEOUT((widths = pictureWidths(), !widths.isEmpty() && !widths.contains(QVariant(-1))),
                                 20000);
        QCOMPARE(widths.size(), kept + 2);
        for (int i = 0; i < kept; ++i)
            QVERIFY2(widths[i].toInt() > 0, qPrintable(QStringLiteral("picture %1 is not shown").arg(i + 1)));
        QCOMPARE(widths[kept].toInt(), 0);     // beside the folder
        QCOMPARE(widths[kept + 1].toInt(), 0); // on the site
        QVERIFY(shown->Title() != QStringLiteral("lief"));
    }

    // The page import reads the document the browser shows, not the bytes the site sent.
    void pageImportReadsTheArticleOfTheShownPage()
    {
        ScopedFakeServices services;
        const QStringList listing = simText(m_sim->baseUrl(), "/_sim/catalogue").split(QLatin1Char('\n'));
        QVERIFY(listing.size() > 2);
        const QStringList first = listing.at(1).split(QLatin1Char('\t'));
        const QString number = first.at(0);
        auto page = loadedPage("/ws/eBayISAPI.dll?ViewItem&item=" + number.toStdString());
        QVERIFY2(page, "the page did not load in time");
        QVariantList parts;
        page->RunScript(QStringLiteral("[document.documentElement.innerHTML, document.documentElement.innerText]"),
                        [&](const QVariant& v) { parts = v.toList(); });
        QTRY_COMPARE(parts.size(), 2);
        QVERIFY(
            IsArticlePageText(QStringLiteral("^eBay-Artikel [0-9]* [endtmsz0-9\\.:() ]* - "), parts.at(1).toString()));
        TTestPlugIn module(m_dir.Path());
        ReferenceData reference;
        QVERIFY(reference.LoadCurrencies(module));
        QVERIFY(reference.LoadRegions(module));
        const std::optional<ArticleValues> read = ReadArticleFromPage(module, reference, parts.at(0).toString());
        QVERIFY(read);
        QCOMPARE(read->id, number);
        QCOMPARE(read->title, first.last().left(255));
        QVERIFY(!read->endtime.isEmpty());
        QVERIFY(!read->seller.isEmpty());
    }

    void fillsTheLoginFormAndSubmitsIt()
    {
        ScopedFakeServices services;
        auto page = loadedPage("/aw-cgi/eBayISAPI.dll?MyEbayLogin");
        QVERIFY2(page, "the page did not load in time");
        MemorySecretStore secrets;
        secrets.WritePassword(QStringLiteral("geheim"), nullptr);
        QSignalSpy loaded(page.get(), &BrowserPage::DocumentComplete);
        BrowserLoginFill(std::make_shared<PageFormAccess>(*page), settings(), secrets);
        QVERIFY2(loaded.wait(PageLoadMs), "the submitted form's answer did not load");
        QTRY_VERIFY(simText(m_sim->baseUrl()).contains(QStringLiteral("last_login=hans keep")));
        QVERIFY(services.messages.Empty());
    }

    void emptyPasswordSaysFelderLeerAndEmptiesTheName()
    {
        ScopedFakeServices services;
        auto page = loadedPage("/aw-cgi/eBayISAPI.dll?MyEbayLogin");
        QVERIFY2(page, "the page did not load in time");
        page->RunScript(QStringLiteral("document.forms[1].userid.value = 'alt'"), nullptr);
        MemorySecretStore secrets;
        BrowserLoginFill(std::make_shared<PageFormAccess>(*page), settings(), secrets);
        QTRY_COMPARE(services.messages.Shown().size(), size_t(1));
        QCOMPARE(services.messages.Shown().front().caption, QStringLiteral("Felder leer"));
        QVariant name;
        page->RunScript(QStringLiteral("document.forms[1].userid.value"), [&](const QVariant& v) { name = v; });
        QTRY_VERIFY(name.isValid());
        QCOMPARE(name.toString(), QString());
    }

    void otherPagesAreLeftAlone()
    {
        ScopedFakeServices services;
        auto page = loadedPage("/");
        QVERIFY2(page, "the page did not load in time");
        MemorySecretStore secrets;
        secrets.WritePassword(QStringLiteral("geheim"), nullptr);
        bool searched = false;
        PageFormAccess(*page).FillFormField(QStringLiteral("userid"), QString(), QUrl(), [&](bool found) {
            searched = true;
            QVERIFY(!found);
        });
        QTRY_VERIFY(searched);
        // A page of another host with the login form is not filled.
        LoginFillSettings elsewhere = settings();
        elsewhere.loginPage = QUrl(QStringLiteral("http://login.example.org/"));
        auto login = loadedPage("/aw-cgi/eBayISAPI.dll?MyEbayLogin");
        QVERIFY2(login, "the page did not load in time");
        BrowserLoginFill(std::make_shared<PageFormAccess>(*login), elsewhere, secrets);
        QVariant name;
        login->RunScript(QStringLiteral("document.forms[1].userid.value"), [&](const QVariant& v) { name = v; });
        QTRY_VERIFY(name.isValid());
        QCOMPARE(name.toString(), QString());
        QVERIFY(services.messages.Empty());
    }

    // The document itself checks where it is when the password is written: a document on another
    // host or port than the one asked for gets nothing, however the program saw the page before.
    void passwordIsWrittenOnlyWhileTheDocumentIsOnTheLoginHost()
    {
        ScopedFakeServices services;
        auto login = loadedPage("/aw-cgi/eBayISAPI.dll?MyEbayLogin");
        QVERIFY(login);
        const QUrl here = login->Url();
        QUrl otherPort = here;
        otherPort.setPort(here.port() + 1);
        for (const QUrl& onlyOn : {QUrl(QStringLiteral("http://login.example.org/")), otherPort}) {
            std::optional<bool> written;
            PageFormAccess(*login).FillFormField(QStringLiteral("pass"), QStringLiteral("geheim"), onlyOn,
                                                 [&](bool found) { written = found; });
            QTRY_VERIFY(written.has_value());
            QVERIFY(!*written);
        }
        QVariant password;
        login->RunScript(QStringLiteral("document.forms[1].pass.value"), [&](const QVariant& v) { password = v; });
        QTRY_VERIFY(password.isValid());
        QCOMPARE(password.toString(), QString());

        std::optional<bool> written;
        PageFormAccess(*login).FillFormField(QStringLiteral("pass"), QStringLiteral("geheim"), here,
                                             [&](bool found) { written = found; });
        QTRY_VERIFY(written.has_value());
        QVERIFY(*written);
    }
};

// As the program's main: the engine needs the shared OpenGL contexts before the application exists.
int main(int argc, char** argv)
{
    PrepareTestProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    WebDocumentTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "webdocument_test.moc"
