#pragma once

#include "articlecells.h"
#include "articletable.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class SettingsFile;

// What an alarm does, by the alarm type of alarm.ini.
struct AlarmActions
{
    bool showWindow = false;
    bool blink = false;
    bool sound = false;
};

// The settings dialog's values, handed over on OK.
struct AlarmOptions
{
    int hours = 0;
    int minutes = 10;
    int alarmType = 2; // -1 when no item is chosen
    // The log-in start as the check box shows it; nullopt when the autostart folder is unknown and
    // the entry is left alone.
    std::optional<bool> startup;
    bool closeToTray = true;
    bool startupKor = true;
    // The background refresh of the watched articles.
    bool autoRefresh = true;
    int refreshPause = 5; // seconds between two page requests
    bool notifyChanges = true;
};

// The watch logic of Klaxira, without any window: the watched articles that have not ended, the
// marks of those within the alarm window, the articles that alarmed during this run
// (AlarmedArticles), the alarm decision, the caption and the countdown. "Now" is the clock service's.
class TWatchMonitor final
{
public:
    TWatchMonitor(ArticleTable& articles, SettingsFile& settings);

    // The alarm window in use, read from alarm.ini (ReadAlarmWindow at start, ApplyOptions later).
    void ReadAlarmWindow();
    int AlarmHours() const { return m_hours; }
    int AlarmMins() const { return m_minutes; }
    // Whether the alarm window is a time of day (else every watch query with rows shows its message).
    bool AlarmWindowValid() const { return m_hours >= 0 && m_hours <= 23 && m_minutes >= 0 && m_minutes <= 59; }

    struct RunResult
    {
        bool ok = true; // false: the statement failed (error); rows and marks stay
        QString error;
        bool invalidWindow = false; // the alarm window is no time of day: nothing marked, caption kept
        int newAlarms = 0;          // articles that raised their alarm in this run
        AlarmActions actions;       // what to do for them (all false without new articles)
    };
    // Reads the watched articles that have not ended, by end time, marks those whose end is within
    // the alarm window and decides the alarm for the ones that had none yet. An invalid alarm window
    // shows its message through the message service when there are rows.
    RunResult RunWatchQuery();

    const QList<StoredArticle>& Rows() const { return m_rows; }
    bool IsMarked(int row) const { return row >= 0 && row < m_marks.size() && m_marks[row]; }
    int MarkedCount() const { return m_markedCount; }
    // "Klaxira" or "Klaxira - Alarm für N Artikel" after the last valid run.
    QString Caption() const { return m_caption; }
    const QSet<qint64>& AlarmedArticles() const { return m_alarmed; }

    // The settings dialog's OK, in its order: alarm window (emptying AlarmedArticles when it
    // changes), alarm type, log-in start, CloseToTray, StartupKOR, then the background refresh's
    // three keys. The caller runs the query then.
    void ApplyOptions(const AlarmOptions& options, const QString& programPath);

    // alarm.ini's values read from the file when they are used, so a change applies at once.
    int StoredAlarmType();
    bool CloseToTray();
    bool NotifyChanges();
    // The background refresh as alarm.ini sets it; a pause below 0 counts as the default.
    bool AutoRefresh();
    int RefreshPause();

    static AlarmActions ActionsFor(int alarmType);
    static QDateTime EndOf(const StoredArticle& article);
    static ArticleCells::Countdown CountdownOf(const StoredArticle& article);

private:
    ArticleTable& m_articles;
    SettingsFile& m_settings;
    int m_hours = 0;
    int m_minutes = 10;
    QList<StoredArticle> m_rows;
    QList<bool> m_marks;
    int m_markedCount = 0;
    QString m_caption;
    QSet<qint64> m_alarmed;
};

namespace AlarmTexts {
inline QString DisplayName()
{
    return QStringLiteral("Klaxira");
}
inline QString InvalidWindow()
{
    return QStringLiteral("Bitte prüfe die Einstellungen bezüglich der Alarmzeit!");
}
inline QString StartupDescription()
{
    return QStringLiteral("Startet das Vindaro Alarm-Programm für eBay.");
}
} // namespace AlarmTexts
