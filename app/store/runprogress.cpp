/*
 * Paces a run's progress display through IRunProgress. The constructor starts the clock, and for
 * EveryItem it shows the panels and the first step text at once. Begin, called before each item,
 * shows the panels in a Paced run once QuietMs has passed. It then updates the text and gauge at
 * most once every PaceMs and checks the stop request. Done moves the gauge, and End, which the
 * destructor also calls, hides the panels once.
 */
#include "runprogress.h"

#include <cmath>

RunSteps::RunSteps(IRunProgress& progress, Texts texts, int total, Pace pace)
    : m_progress(progress), m_texts(std::move(texts)), m_total(total), m_pace(pace)
{
    m_started.start();
    if (m_pace == Pace::EveryItem && show())
        m_progress.ShowStatus(StepText(1));
}

RunSteps::~RunSteps()
{
    End();
}

QString RunSteps::StepText(int n) const
{
    return m_texts.step.arg(n).arg(m_total);
}

bool RunSteps::show()
{
    if (!m_progress.ShowPanels(m_texts.stopHint)) {
        // After a refusal, m_quiet keeps Begin from trying to show the panels again.
        m_quiet = true;
        return false;
    }
    m_showing = true;
    m_shownOnce = true;
    m_progress.SetGaugePosition(0);
    return true;
}

bool RunSteps::due()
{
    return !m_sinceShown.isValid() || m_sinceShown.elapsed() >= m_progress.PaceMs();
}

namespace {

int percent(int done, int total)
{
    // A total of 0 gives 100. For example, done 1 of total 3 gives lround(33.3) = 33.
    return total > 0 ? static_cast<int>(std::lround(done * 100.0 / total)) : 100;
}

} // namespace

bool RunSteps::Begin(int n)
{
    if (m_pace == Pace::Paced) {
        if (!m_showing && !m_quiet && m_started.elapsed() >= m_progress.QuietMs())
            show();
        if (m_showing && due()) {
            m_progress.ShowStatus(StepText(n));
            m_progress.SetGaugePosition(percent(n - 1, m_total));
            m_progress.LetEventsRun();
            m_sinceShown.start();
        }
    } else if (m_showing && n > 1) {
        m_progress.ShowStatus(StepText(n));
    }
    // Only a run that shows its stop panel can have been stopped by it.
    if (m_showing && !m_texts.stopHint.isEmpty() && m_progress.StopRequested()) {
        m_stopped = true;
        return false;
    }
    return true;
}

void RunSteps::Done(int n)
{
    if (!m_showing)
        return;
    // A Paced run moves the gauge here only at the last item, where percent(n, total) gives 100.
    if (m_pace == Pace::EveryItem || n == m_total)
        m_progress.SetGaugePosition(percent(n, m_total));
}

void RunSteps::End()
{
    if (!m_showing)
        return;
    m_showing = false;
    m_progress.HidePanels();
}
