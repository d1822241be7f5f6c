#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QLabel;
class QProgressBar;
class QStatusBar;
class QTimer;
class QWidget;

// The main window's status bar: the date, the count of ended incomplete articles and the message
// panel, then the panels that come and go (the browser's gauge, a long run's stop button and
// gauge). The message panel shows the hint under the mouse, or else a running run's text, or else
// the active tab's line.
class TMainStatusBar final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMainStatusBar)

public:
    // `tabLine` gives the active tab's line while the articles view is shown, else nothing.
    TMainStatusBar(QStatusBar* bar, std::function<QString()> tabLine);

    void ShowStatus(const QString& text);
    QString StatusText() const;
    // A notice over the panels for a while (NoticeMs); the message panel keeps its line below it.
    void ShowNotice(const QString& text);
    QString NoticeText() const;
    static constexpr int NoticeMs = 20000;
    // The hint under the mouse changed (empty: none).
    void SetHint(const QString& hint);
    // Shows the hint, or else the tab's line, or nothing.
    void Refresh();

    void SetExpiredCount(qint64 count);
    QString ExpiredCountText() const;

    // Panels after the third.
    void AddPanel(QWidget* panel);
    // Removes them, except those of a run that goes on.
    void RemovePanelsAfterThird();
    // The panels of a long run (TRunPanels), after every other panel is removed. They stay, whatever
    // view is shown, until the run ends; meanwhile the message panel comes back to the run's latest
    // text when a hint goes.
    void ShowRunPanels(const QList<QWidget*>& panels);
    void HideRunPanels();
    bool RunPanelsShown() const { return !m_runPanels.isEmpty(); }
    int PanelCount() const;
    // The browser's gauge: shown as the fourth panel while nothing else is, with the load's progress.
    void ShowGauge();
    void SetGauge(int percent);

private:
    void updateDate();

    QStatusBar* m_bar;
    std::function<QString()> m_tabLine;
    QLabel* m_date = nullptr;
    QLabel* m_expired = nullptr;
    QLabel* m_message = nullptr;
    QProgressBar* m_gauge = nullptr;
    QList<QWidget*> m_extraPanels;
    QList<QWidget*> m_runPanels;
    QString m_runText;
    QString m_hint;
    QTimer* m_dateTimer = nullptr;
};
