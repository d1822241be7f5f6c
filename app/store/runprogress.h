#pragma once

#include <QElapsedTimer>
#include <QString>

// What a long run shows while it goes on, and how the user stops it: a progress text, a gauge and a
// stop panel. The main window's status bar shows them (TRunPanels); a modal dialog that runs a job
// shows them in its own controls, since the window behind it takes no clicks then.
class IRunProgress
{
public:
    virtual ~IRunProgress() = default;

    virtual void ShowStatus(const QString& text) = 0;
    // The gauge at 0 and, when `stopHint` is not empty, the stop panel with that hint; a stop asked
    // for before is forgotten. False when another run holds the panels: the second run then goes
    // on without showing anything, so the first keeps its gauge and its stop.
    virtual bool ShowPanels(const QString& stopHint) = 0;
    // 0 to 100.
    virtual void SetGaugePosition(int position) = 0;
    virtual void HidePanels() = 0;
    // Whether the stop panel was clicked since ShowPanels.
    virtual bool StopRequested() const = 0;
    // Lets the window repaint and the stop panel's click arrive. A module call does this by itself
    // while it fetches; a run over the database asks for it between its rows.
    virtual void LetEventsRun() {}
    // A run over the database shows nothing until it has gone on for QuietMs (most are over by
    // then), and after that its text and gauge at most every PaceMs.
    virtual int QuietMs() const { return 0; }
    virtual int PaceMs() const { return 0; }
};

// The steps of one counted run as the user sees them, the same for every long run: the progress
// text ("Aktualisiere Artikel 3 von 42"), the gauge and, for a run that can stop, the stop panel.
// The run asks Begin before each item and reports Done after it; the panels go when the steps end.
class RunSteps final
{
public:
    struct Texts
    {
        QString step;     // the progress text: %1 the item, %2 the number of items
        QString stopHint; // the stop panel's hint; empty for a run that cannot stop
    };

    enum class Pace
    {
        // Each item is a site call that lets events run itself: every text and gauge step is shown,
        // the panels from the start.
        EveryItem,
        // Items are rows of the database, thousands a second: shown only once the run takes long,
        // then paced, and events are let run between the rows.
        Paced,
    };

    RunSteps(IRunProgress& progress, Texts texts, int total, Pace pace);
    ~RunSteps();
    RunSteps(const RunSteps&) = delete;
    RunSteps& operator=(const RunSteps&) = delete;

    // Before item `n` (1-based). False when the user has asked to stop: the run ends before it.
    bool Begin(int n);
    // Item `n` is done.
    void Done(int n);
    // Removes the panels (also done when the steps go).
    void End();

    // Whether the panels were shown, so the run owes the user its closing text.
    bool Shown() const { return m_shownOnce; }
    bool Stopped() const { return m_stopped; }
    QString StepText(int n) const;

private:
    bool show();
    bool due();

    IRunProgress& m_progress;
    Texts m_texts;
    int m_total;
    Pace m_pace;
    QElapsedTimer m_started;
    QElapsedTimer m_sinceShown;
    bool m_showing = false;
    bool m_shownOnce = false;
    bool m_quiet = false; // another run holds the panels
    bool m_stopped = false;
};
