/*
 * Connects the main window's save and watch actions and the section panel's drops to one save
 * path. Each handler asks the list provider for the shown list and returns when there is none or
 * it has no rows. Otherwise it hands the rows to SaveMarkedRows, which calls the savearticles
 * functions, emits the saved signals, shows a store error, renews the expired count and finally
 * posts the closing status text.
 */
#include "savecommands.h"

#include "articlestore.h"
#include "resulttable.h"
#include "runprogress.h"
#include "secpanel.h"
#include "services.h"

#include <QAction>

TSaveCommands::TSaveCommands(SecPanel& panel, ArticleStore& store, QAction* saveCmd, QAction* watchCmd,
                             std::function<void()> updateExpiredCount, QObject* parent)
    : QObject(parent), m_panel(panel), m_store(store), m_saveCmd(saveCmd), m_watchCmd(watchCmd),
      m_updateExpiredCount(std::move(updateExpiredCount))
{
    connect(m_saveCmd, &QAction::triggered, this, &TSaveCommands::AuctionSaveCmdExecute);
    connect(m_watchCmd, &QAction::triggered, this, &TSaveCommands::AuctionWatchCmdExecute);
    connect(&m_panel, &SecPanel::RowsDropped, this, &TSaveCommands::RowsDropped);
}

TSaveCommands::~TSaveCommands() = default;

bool TSaveCommands::SaveMarkedRows(ArticleList& list, int section, bool watched)
{
    SaveResult result;
    QList<qint64> ids; // of the rows in the order they are written
    if (list.results) {
        // For a result table the ids are read before saving, one for each entry in list.rows.
        for (const int row : std::as_const(list.rows))
            ids.append(list.results->Value(row, ResultTable::Id).toLongLong());
        result = ::SaveMarkedRows(m_store.Articles(), *list.results, list.rows, section, watched, m_progress);
    } else if (list.record) {
        QList<ArticleValues> records;
        records.reserve(list.rows.size());
        for (const int row : std::as_const(list.rows)) {
            // Rows outside the list are dropped here, so records and ids line up one to one.
            if (row >= 0 && row < list.rowCount)
                records.append(list.record(row));
        }
        for (const ArticleValues& record : std::as_const(records))
            ids.append(record.id.toLongLong());
        result = ::SaveMarkedRows(m_store.Articles(), records, section, watched, m_progress);
        // The list shows what was saved, also when a failure ended the save half-way.
        if (list.reopen && result.saved > 0)
            list.reopen();
    }
    if (result.saved > 0) {
        emit ArticlesSaved();
        // Only the first result.saved ids are passed on, together with the watched flag the caller
        // gave.
        emit ArticlesSavedAs(ids.mid(0, result.saved), watched);
    }
    if (!result.Ok())
        ShowError(result.error);
    if (m_updateExpiredCount)
        m_updateExpiredCount();
    // After the lists have shown their own lines again, so the user sees how the save ended.
    if (const QString closing = SaveClosingText(result); m_progress && !closing.isEmpty())
        m_progress->ShowStatus(closing);
    return result.Ok();
}

void TSaveCommands::AuctionSaveCmdExecute()
{
    if (!m_list)
        return;
    std::optional<ArticleList> list = m_list();
    if (!list || list->rowCount == 0)
        return;
    // The dialog starts with an empty choice; nothing is saved when it returns none.
    const std::optional<SectionChoice> choice = m_panel.RunSaveDialog({}, m_dialogParent);
    if (choice) {
        // The dialog may have let events run: take the rows as they are now.
        list = m_list();
        if (list)
            SaveMarkedRows(*list, choice->section, choice->watched);
    }
}

void TSaveCommands::AuctionWatchCmdExecute()
{
    if (!m_list)
        return;
    std::optional<ArticleList> list = m_list();
    // On the watched list itself the command does nothing, matching UpdateActions, which disables
    // it there.
    if (!list || list->rowCount == 0 || list->watchedList)
        return;
    SaveMarkedRows(*list, ReservedSection::Watched, true);
}

void TSaveCommands::RowsDropped(int number)
{
    if (!m_list)
        return;
    std::optional<ArticleList> list = m_list();
    if (!list || list->rowCount == 0)
        return;
    // Only a drop on the watched node (-2) passes watched as true.
    SaveMarkedRows(*list, number, number == ReservedSection::Watched);
}

void TSaveCommands::UpdateActions()
{
    const std::optional<ArticleList> list = m_list ? m_list() : std::nullopt;
    const bool rows = list && list->rowCount > 0;
    m_saveCmd->setEnabled(rows);
    // rows is true only when list holds a value, so list is dereferenced only then.
    m_watchCmd->setEnabled(rows && !list->watchedList);
}
