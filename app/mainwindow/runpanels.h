#pragma once

#include "runprogress.h"

#include <QObject>

class QProgressBar;
class QToolButton;
class QWidget;
class TMainStatusBar;

// The status bar as every long run shows itself there: its text in the message panel, the stop
// panel (a raised button whose hint names what stopping does) and the gauge after it. One run holds
// the panels at a time. While a run over the database lets events run, the window takes no input
// but the stop panel's click: nothing else may change the rows the run is writing.
class TRunPanels final : public QObject, public IRunProgress
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRunPanels)

public:
    // The panels are children of `window`.
    TRunPanels(TMainStatusBar& bar, QWidget* window);
    ~TRunPanels() override;

    void ShowStatus(const QString& text) override;
    bool ShowPanels(const QString& stopHint) override;
    void SetGaugePosition(int position) override;
    void HidePanels() override;
    bool StopRequested() const override { return m_stopRequested; }
    void LetEventsRun() override;
    int QuietMs() const override { return m_quietMs; }
    int PaceMs() const override { return m_paceMs; }

    // Tests see every step of short runs.
    void SetPacing(int quietMs, int paceMs)
    {
        m_quietMs = quietMs;
        m_paceMs = paceMs;
    }

    QToolButton* StopPanel() const { return m_stop; }
    QProgressBar* GaugePanel() const { return m_gauge; }

signals:
    // The stop panel was clicked: for a run that does not wait on StopRequested between its steps.
    void StopClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMainStatusBar& m_bar;
    QWidget* m_window;
    QToolButton* m_stop = nullptr;
    QProgressBar* m_gauge = nullptr;
    bool m_shown = false;
    bool m_stopRequested = false;
    // Half a second unseen is not yet waiting; the gauge moves smoothly at twenty steps a second.
    int m_quietMs = 400;
    int m_paceMs = 50;
};
