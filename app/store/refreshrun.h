#pragma once

#include "articlequery.h"
#include "articlevalues.h"
#include "runprogress.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ArticleTable;
class CurrMemData;
class RegionMemData;
class ResultTable;
class TTestPlugIn;

// The tree node a section command works on, as the section tree reports it.
struct RefreshNode
{
    int number = 0; // a section, or a reserved number (-1 .. -4)
    bool folder = false;
};

// The statements and enabling of the refresh commands.
namespace RefreshCommands {
// "Sektion aktualisieren": every article of the node (the watched ones of every section for -2).
ArticleQuery SecUpdateCmd(int node);
// "Diese unvollständigen Artikel aktualisieren": the node's ended articles whose data is not final.
ArticleQuery SecUpdateNonCurrent(int node);
// "Alle unvollständigen Artikel aktualisieren".
ArticleQuery UpdateNonCurrentCmd();

// Both section commands: a node that holds articles ("Meine Artikel", "Sektionen" and folders do
// not), no open save dialog, no run going on.
bool SecUpdateCmdEnabled(const std::optional<RefreshNode>& selected, bool saveDialogOpen, bool running);
// "Artikel aktualisieren...": the article view shows a list with rows, no run going on.
bool AuctionUpdateCmdEnabled(bool articleViewShown, int rowCount, bool running);
// The rows a refresh of the marked rows takes, by position in the list: with none or one marked,
// the current row counts as marked too and only the first of them (in list order) is refreshed;
// with more, every marked row. Positions come back in list order.
QList<int> RowsToRefresh(const QList<int>& marked, int current);
} // namespace RefreshCommands

// One stored article read again and written, as Klaxira's background refresh does it: the page
// comes through the module's UpdEbayArticlePnt (the same read RefreshRun's loop makes), the row is
// written by the store's MergeRefreshedArticle in one transaction (the same merge RefreshRun's runs
// over stored articles write with). It shows nothing itself: the caller tells the user its own way.
struct StoredArticleRefresh
{
    enum class Outcome
    {
        Merged,       // the page was read and written into the row
        NotRead,      // the module could not read the article; its row stays as it is
        Cancelled,    // the module's own Cancel; nothing written
        ModuleFailed, // no module or no export (error)
        StoreFailed,  // the row could not be written (error); nothing written
    };
    Outcome outcome = Outcome::NotRead;
    QString error;
    ArticleValues values; // when Merged: what was written, after the refresh rules
};
// The tables stay the caller's.
StoredArticleRefresh RefreshStoredArticle(TTestPlugIn& module, ArticleTable& articles, CurrMemData& currencies,
                                          RegionMemData& regions, qint64 id);

// A refresh run: reads the article pages of stored articles or of list rows again through the site
// module's UpdEbayArticlePnt and writes the new values into the rows, one article after another on
// the calling (user-interface) thread. A run over more than one article shows its progress text,
// gauge and stop panel (RunSteps). Each module call shows the module's progress window, which lets
// events run, so the stop panel's click arrives during a call and ends the run after that article;
// the module's own Cancel ends the run at once.
//
// While a run goes on, Running() is true and BusyChanged tells the main window to hold its busy
// lock. After every run, ArticlesChanged tells it to refresh the status-bar count and to re-read the
// lists over the database.
class RefreshRun final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefreshRun)

public:
    enum class Outcome
    {
        Completed,   // every article was handled (also after the module's own Cancel)
        Cancelled,   // the stop panel ended the run
        NothingToDo, // the statement selected no article
        Failed,      // the module or the store failed; the text was shown
    };

    struct Result
    {
        Outcome outcome = Outcome::Completed;
        int handled = 0;   // articles whose module call finished
        int refreshed = 0; // articles written with new values
    };

    // The tables and the progress display stay the caller's and must outlive the run.
    RefreshRun(TTestPlugIn& module, ArticleTable& articles, CurrMemData& currencies, RegionMemData& regions,
               IRunProgress& progress, QObject* parent = nullptr);
    ~RefreshRun() override;

    // Refreshes every article a statement selects, with the texts "Aktualisiere Artikel n von N",
    // the stop panel and the gauge; ends with "Aktualisierung abgeschlossen" or
    // "Aktualisierung nach n Artikeln vom Benutzer abgebrochen" (or "Keine Artikel zum
    // Aktualisieren vorhanden!").
    Result RefreshArticlesByQuery(const ArticleQuery& statement);

    // Refreshes rows of a search tab's result table (positions, see RowsToRefresh). A row whose
    // article is stored updates the stored row as well, in its section. More than one row shows
    // the progress and ends with the texts of a run over a statement.
    Result RefreshMarkedRows(ResultTable& table, const QList<int>& rows);
    // Refreshes stored articles shown in a list over the database, the same way.
    Result RefreshMarkedRows(const QList<qint64>& ids);

    bool Running() const { return m_running; }

signals:
    void BusyChanged(bool busy);
    void ArticlesChanged();

private:
    enum class Call
    {
        Read,      // the page was read: values to write
        NotRead,   // the article could not be read; its row stays as it is
        Cancelled, // the module's own Cancel
        Failed,    // no module or no export (shown)
    };
    enum class Write
    {
        Written,
        Skipped, // the row is gone from the list
        Failed,  // the store's error was shown
    };
    // Writes the values read for one article where its run keeps them.
    using Writer = std::function<Write(const QString& id, ArticleValues& values)>;

    // The one loop of every run: reads each article in turn and hands its values to `write`;
    // `showProgress` gives it the progress text, gauge, stop panel and closing text.
    Result refresh(const QStringList& ids, bool showProgress, const Writer& write);
    Call readArticle(const QString& id, ArticleValues& values);
    Write failed(const QString& text);

    TTestPlugIn& m_module;
    ArticleTable& m_articles;
    CurrMemData& m_currencies;
    RegionMemData& m_regions;
    IRunProgress& m_progress;
    bool m_running = false;
};
