/*
 * Implements every IStoredHost call by passing it to the Tmainfrm the host was built on, so the
 * article tabs, search tabs and stored-article views reach the window's services without depending
 * on its class. Most calls pass straight through. A few adapt: ArticlesViewShown compares the
 * window's current view, Currencies reaches into the window's reference data, RunProgress hands
 * out the status bar's run panels, and Window gives the window itself as a plain QWidget.
 */
#include "mainwindowhost.h"

#include "mainwindow.h"
#include "referencedata.h"
#include "runpanels.h"

// The window's accessors dereference the services it holds, so calls like this need the window's
// store to exist by then.
ArticleStore& MainWindowHost::Store()
{
    return m_window.Store();
}
const ReferenceData& MainWindowHost::Reference()
{
    return m_window.Reference();
}
QString MainWindowHost::ArticleUrlTemplate()
{
    return m_window.ArticleUrlTemplate();
}
QString MainWindowHost::TheURL(unsigned index)
{
    return m_window.TheURL(index);
}
void MainWindowHost::OpenInBrowser(const QString& address, bool switchView)
{
    m_window.OpenInBrowser(address, switchView);
}
void MainWindowHost::StartRemainingTime(const QDateTime& end)
{
    m_window.StartRemainingTime(end);
}
void MainWindowHost::StopRemainingTime()
{
    m_window.StopRemainingTime();
}
QColor MainWindowHost::BitTimeColor()
{
    return m_window.BitTimeColor();
}
QColor MainWindowHost::NoTimeColor()
{
    return m_window.NoTimeColor();
}
void MainWindowHost::UpdateExpiredCount()
{
    m_window.UpdateExpiredCount();
}
QDateTime MainWindowHost::ArchivedAt(qint64 id)
{
    return m_window.ArchivedAt(id);
}

void MainWindowHost::ShowArchive(qint64 id)
{
    m_window.ShowArchive(id);
}

void MainWindowHost::StoredArticlesDeleted(const QList<qint64>& ids)
{
    m_window.StoredArticlesDeleted(ids);
}

TTestPlugIn& MainWindowHost::Module()
{
    return m_window.Module();
}
void MainWindowHost::SetSearchCommandsEnabled(bool enabled)
{
    m_window.SetSearchCommandsEnabled(enabled);
}
bool MainWindowHost::SiteRequestRunning()
{
    return m_window.SiteRequestRunning();
}
void MainWindowHost::ShowArticlesView()
{
    m_window.ShowArticlesView();
}
// True only while the articles view is shown; the browser and statistics views both give false.
bool MainWindowHost::ArticlesViewShown()
{
    return m_window.CurrentView() == Tmainfrm::View::Articles;
}
void MainWindowHost::ShowStatus(const QString& text)
{
    m_window.ShowStatus(text);
}
void MainWindowHost::RefreshStatusLine()
{
    m_window.RefreshStatusLine();
}
const ColumnLayout& MainWindowHost::ColumnTemplate()
{
    return m_window.ColumnTemplate();
}
ICurrencyTable& MainWindowHost::Currencies()
{
    return m_window.Reference().Currencies();
}
ReferenceData& MainWindowHost::ReferenceTables()
{
    return m_window.Reference();
}
// Including runpanels.h lets TRunPanels convert to IRunProgress here, so a long run's progress
// shows in the status bar's panels.
IRunProgress& MainWindowHost::RunProgress()
{
    return m_window.RunPanels();
}
QWidget* MainWindowHost::Window()
{
    return &m_window;
}
