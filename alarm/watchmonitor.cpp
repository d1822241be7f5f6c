/*
 * Runs the watch query and marks the rows whose stored end lies between now and now plus the alarm
 * window. It remembers each article that alarmed, so a later run does not alarm it again until the
 * window changes. ApplyOptions writes the dialog's values to alarm.ini and clears that memory when
 * the window changes, and the getters reload alarm.ini before each read. ReadAlarmWindow must run
 * before the first query, or the defaults of 0 hours and 10 minutes apply.
 */
#include "watchmonitor.h"

#include "alarmkeys.h"
#include "autostart.h"
#include "services.h"
#include "storeformats.h"

TWatchMonitor::TWatchMonitor(ArticleTable& articles, SettingsFile& settings)
    : m_articles(articles), m_settings(settings), m_caption(AlarmTexts::DisplayName())
{}

void TWatchMonitor::ReadAlarmWindow()
{
    m_hours = m_settings.Get(AlarmIni::AlarmHours);
    m_minutes = m_settings.Get(AlarmIni::AlarmMins);
}

TWatchMonitor::RunResult TWatchMonitor::RunWatchQuery()
{
    RunResult result;
    std::optional<QList<StoredArticle>> rows = m_articles.Rows(ArticleQuery::WatchedNotEnded());
    if (!rows) {
        result.ok = false;
        result.error = m_articles.LastError();
        return result;
    }
    m_rows = std::move(*rows);
    // Marks are reset on every successful read, so a row is marked only by this run's comparison.
    m_marks = QList<bool>(m_rows.size(), false);
    m_markedCount = 0;
    // With no rows the window is not checked, so an invalid window shows no message.
    if (m_rows.isEmpty()) {
        m_caption = AlarmTexts::DisplayName();
        return result;
    }

    if (!AlarmWindowValid()) {
        result.invalidWindow = true;
        ShowMessage(MessageIcon::None, AlarmTexts::DisplayName(), AlarmTexts::InvalidWindow());
        return result;
    }

    // The rows end at or after now (the statement says so), so the distance to now is within the
    // window exactly when the end is at most now + window. The database form sorts as it compares,
    // which spares parsing a date for every watched article each minute.
    const qint64 window = qint64(m_hours) * 3600 + qint64(m_minutes) * 60;
    const QDateTime now = HostServices::Clock().Now();
    const QString nowText = StorageTime::FromDateTime(now);
    // For example, a window of 1 hour 30 minutes is 5400 seconds, so an article ending 80 minutes
    // from now is marked and one ending in 95 minutes is not; the qint64 casts keep large stored
    // hours from overflowing int.
    const QString limit = StorageTime::FromDateTime(now.addSecs(window));
    // m_alarmed survives between runs, so an article marked again a minute later adds no new
    // alarm; each article number counts once.
    for (qsizetype row = m_rows.size() - 1; row >= 0; --row) {
        const QString& end = m_rows[row].endtime;
        if (end < nowText || end > limit)
            continue;
        m_marks[row] = true;
        ++m_markedCount;
        if (!m_alarmed.contains(m_rows[row].id)) {
            m_alarmed.insert(m_rows[row].id);
            ++result.newAlarms;
        }
    }

    m_caption = m_markedCount > 0
                    ? AlarmTexts::DisplayName() + QStringLiteral(" - Alarm für %1 Artikel").arg(m_markedCount)
                    : AlarmTexts::DisplayName();
    // The alarm type is read from the file only when something new alarmed.
    if (result.newAlarms > 0)
        result.actions = ActionsFor(StoredAlarmType());
    return result;
}

void TWatchMonitor::ApplyOptions(const AlarmOptions& options, const QString& programPath)
{
    m_settings.Set(AlarmIni::AlarmHours, options.hours);
    // Changing the hours or minutes clears the alarmed set, so articles already alarmed can alarm
    // again under the new window.
    if (options.hours != m_hours) {
        m_hours = options.hours;
        m_alarmed.clear();
    }
    m_settings.Set(AlarmIni::AlarmMins, options.minutes);
    if (options.minutes != m_minutes) {
        m_minutes = options.minutes;
        m_alarmed.clear();
    }
    m_settings.Set(AlarmIni::AlarmType, options.alarmType);
    if (options.startup) {
        // An existing entry is never rewritten; a failure shows in the check box next time.
        if (*options.startup)
            TAutostart::Create(programPath, AlarmTexts::StartupDescription());
        else
            TAutostart::Remove();
    }
    m_settings.Set(AlarmIni::CloseToTray, options.closeToTray);
    m_settings.Set(AlarmIni::StartupKOR, options.startupKor);
    m_settings.Set(AlarmIni::AutoRefresh, options.autoRefresh);
    m_settings.Set(AlarmIni::RefreshPause, options.refreshPause);
    m_settings.Set(AlarmIni::NotifyChanges, options.notifyChanges);
}

int TWatchMonitor::StoredAlarmType()
{
    m_settings.Ini().Reload();
    const int type = m_settings.Get(AlarmIni::AlarmType);
    // A negative type, such as no item chosen in the dialog, falls back to 2, which shows the
    // window and sounds.
    return type < 0 ? 2 : type;
}

bool TWatchMonitor::CloseToTray()
{
    m_settings.Ini().Reload();
    return m_settings.Get(AlarmIni::CloseToTray);
}

bool TWatchMonitor::NotifyChanges()
{
    m_settings.Ini().Reload();
    return m_settings.Get(AlarmIni::NotifyChanges);
}

bool TWatchMonitor::AutoRefresh()
{
    m_settings.Ini().Reload();
    return m_settings.Get(AlarmIni::AutoRefresh);
}

int TWatchMonitor::RefreshPause()
{
    m_settings.Ini().Reload();
    const int pause = m_settings.Get(AlarmIni::RefreshPause);
    return pause < 0 ? AlarmIni::RefreshPause.def : pause;
}

AlarmActions TWatchMonitor::ActionsFor(int alarmType)
{
    switch (alarmType) {
    // Type 0 only shows the window, 1 blinks with sound, and 2 shows the window with sound; any
    // other value does nothing.
    case 0:
        return {true, false, false};
    case 1:
        return {false, true, true};
    case 2:
        return {true, false, true};
    default:
        return {};
    }
}

QDateTime TWatchMonitor::EndOf(const StoredArticle& article)
{
    return StorageTime::ToDateTime(article.endtime);
}

ArticleCells::Countdown TWatchMonitor::CountdownOf(const StoredArticle& article)
{
    const QDateTime end = EndOf(article);
    // An unreadable stored end gives an empty countdown rather than one measured against an
    // invalid time.
    if (!end.isValid())
        return {};
    return ArticleCells::CountdownAt(end, HostServices::Clock().Now());
}
