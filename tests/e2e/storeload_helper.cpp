// The second process of the store load tests, working on the same article database as the test:
//
//   storeload_helper watch DIR     the alarm program's watch query every 100 ms until its standard
//                                  input closes, and once more after that; "mixed" as soon as a run
//                                  saw refreshed and unrefreshed rows together; at the end one
//                                  summary line and one line per error
//   storeload_helper refresh DIR   a refresh run over every stored article through the module in
//                                  DIR, printing "handled N" after each article is written
//   storeload_helper klaxira DIR UNIX
//                                  Klaxira's background refresh through the module in DIR with the
//                                  clock at UNIX and no pause, printing "read N" after each article
//                                  written, until nothing is due; then "end N"
//
// The clock is the test clock (12.03.2005 18:30:00) unless the mode names one, like in the test
// process.

#include "articlestore.h"
#include "fakeservices.h"
#include "referencedata.h"
#include "refreshrun.h"
#include "settings.h"
#include "testplugin.h"
#include "watchmonitor.h"
#include "watchrefresher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// True when standard input has closed; waits at most `ms` for it.
bool inputClosed(int ms)
{
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, ms) <= 0)
        return false;
    char buffer[64];
    return read(STDIN_FILENO, buffer, sizeof buffer) <= 0;
}

// A row the stand-in module's page has been written into (the seller it reports).
bool isRefreshed(const StoredArticle& article)
{
    return article.seller == QLatin1String("nachher");
}

int watch(ArticleStore& store, const QString& dir, ScopedFakeServices& services)
{
    SettingsFile settings(QDir(dir).filePath(QStringLiteral("alarm.ini")));
    TWatchMonitor monitor(store.Articles(), settings);
    monitor.ReadAlarmWindow();
    say(QStringLiteral("ready"));

    int runs = 0;
    int mixed = 0;
    qint64 slowest = 0;
    qsizetype fewest = -1;
    qsizetype most = 0;
    qsizetype refreshed = 0;
    QStringList errors;
    const auto runOnce = [&] {
        QElapsedTimer timer;
        timer.start();
        const TWatchMonitor::RunResult result = monitor.RunWatchQuery();
        slowest = std::max(slowest, timer.elapsed());
        ++runs;
        if (!result.ok)
            errors << result.error;
        const QList<StoredArticle>& rows = monitor.Rows();
        refreshed = std::count_if(rows.begin(), rows.end(), isRefreshed);
        if (refreshed > 0 && refreshed < rows.size() && ++mixed == 1)
            say(QStringLiteral("mixed"));
        fewest = fewest < 0 ? rows.size() : std::min(fewest, rows.size());
        most = std::max(most, rows.size());
    };
    do {
        runOnce();
    } while (!inputClosed(100));
    // The writer is done when the input closes: one more run sees the rows as it left them.
    runOnce();

    for (const MessageRequest& shown : services.messages.Shown())
        errors << shown.text;
    say(QStringLiteral("runs %1 errors %2 slowest %3 fewest %4 most %5 mixed %6 last %7 refreshed %8")
            .arg(runs)
            .arg(errors.size())
            .arg(slowest)
            .arg(fewest)
            .arg(most)
            .arg(mixed)
            .arg(monitor.Rows().size())
            .arg(refreshed));
    for (const QString& error : std::as_const(errors))
        say(QStringLiteral("error ") + error);
    return 0;
}

class PrintedProgress final : public IRunProgress
{
public:
    void ShowStatus(const QString& text) override
    {
        // "Aktualisiere Artikel n von N" follows the write of article n - 1.
        static const QRegularExpression next(QStringLiteral("^Aktualisiere Artikel (\\d+) von"));
        const QRegularExpressionMatch match = next.match(text);
        if (match.hasMatch())
            say(QStringLiteral("handled %1").arg(match.captured(1).toInt() - 1));
        else
            say(text);
    }
    bool ShowPanels(const QString&) override { return true; }
    void SetGaugePosition(int) override {}
    void HidePanels() override {}
    bool StopRequested() const override { return false; }
};

int refresh(ArticleStore& store, const QString& dir, ScopedFakeServices& services)
{
    TTestPlugIn module(dir);
    ReferenceData reference;
    PrintedProgress progress;
    RefreshRun run(module, store.Articles(), reference.Currencies(), reference.Regions(), progress);
    const RefreshRun::Result result = run.RefreshArticlesByQuery(ArticleQuery::AllArticles());
    for (const MessageRequest& shown : services.messages.Shown())
        say(QStringLiteral("error ") + shown.text);
    say(QStringLiteral("end %1").arg(result.refreshed));
    return result.outcome == RefreshRun::Outcome::Completed ? 0 : 1;
}

int klaxira(ArticleStore& store, const QString& dir, ScopedFakeServices& services, qint64 unixTime)
{
    services.clock.Set(QDateTime::fromSecsSinceEpoch(unixTime));
    TTestPlugIn module(dir);
    ReferenceData reference;
    if (!reference.LoadCurrencies(module)) {
        say(QStringLiteral("error ") + module.LastError());
        return 1;
    }
    TWatchRefresher refresher(module, store.Articles(), reference);
    refresher.SetPause(0);
    int read = 0;
    QObject::connect(&refresher, &TWatchRefresher::ArticleRefreshed,
                     [&read] { say(QStringLiteral("read %1").arg(++read)); });
    QObject::connect(&refresher, &TWatchRefresher::StatusChanged, [](const QString& text) { say(text); });
    refresher.Start();
    // A round reads a few articles; rounds follow each other until a tick finds nothing due.
    for (int idle = 0; idle < 2;) {
        const int before = read;
        refresher.Tick();
        idle = read == before && refresher.RoundLeft() == 0 ? idle + 1 : 0;
    }
    for (const MessageRequest& shown : services.messages.Shown())
        say(QStringLiteral("error ") + shown.text);
    say(QStringLiteral("end %1").arg(read));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && !(args.size() == 4 && args[1] == QLatin1String("klaxira"))) {
        say(QStringLiteral("usage: storeload_helper watch|refresh DIR | klaxira DIR UNIX"));
        return 2;
    }
    ScopedFakeServices services;
    ArticleStore store;
    if (store.Open(args[2]) != StoreDatabase::OpenResult::Opened) {
        say(QStringLiteral("error ") + store.LastError());
        return 1;
    }
    if (args[1] == QLatin1String("watch"))
        return watch(store, args[2], services);
    if (args[1] == QLatin1String("refresh"))
        return refresh(store, args[2], services);
    if (args[1] == QLatin1String("klaxira"))
        return klaxira(store, args[2], services, args[3].toLongLong());
    say(QStringLiteral("error unknown mode ") + args[1]);
    return 2;
}
