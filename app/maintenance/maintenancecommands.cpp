/*
 * Connects the main window's update and import commands to their services. AskForUpdate decides
 * from the settings whether to ask. FindUpdateCmdExecute opens the update dialog without blocking
 * and reloads the top categories when the dialog reports new ones. ImportCmdExecute runs the old
 * watch list import.
 */
#include "maintenancecommands.h"

#include "articlestore.h"
#include "daynumber.h"
#include "korkeys.h"
#include "referencedata.h"
#include "services.h"
#include "settings.h"
#include "updatefrm.h"
#include "watchlistimport.h"

// The window is the QObject parent, so the commands go away with it.
TMaintenanceCommands::TMaintenanceCommands(Services services, QWidget* window)
    : QObject(window), m_services(std::move(services)), m_window(window)
{
}

void TMaintenanceCommands::AskForUpdate(QChar decimalSeparator)
{
    SettingsFile& settings = m_services.settings;
    const QString last = settings.Get(KorKeys::LastUpdateCheck);
    const int days = settings.Get(KorKeys::CheckUpdateDays);
    const QDateTime now = HostServices::Clock().Now();
    if (!IsUpdateQuestionDue(last, days, now))
        return;
    const MessageAnswer answer = ShowMessage(
        MessageIcon::Question, QStringLiteral("Aktualisierung"),
        QStringLiteral("Eine Suche nach Aktualisierungen sollte regelmäßig durchgeführt werden, auch beim allerersten "
                       "Start.\n\nVindaro wurde unabhängig von eBay entwickelt. Die eBay-Seiten können sich deshalb "
                       "ohne Vorankündigung ändern und so zu fehlerhaften Darstellungen im Programm führen. Deswegen "
                       "sollte in regelmäßigen Abständen (standardmäßig automatisch alle 7 Tage) ein "
                       "Aktualiserungs-Check vorgenommen werden.\n\nWollen Sie jetzt nach Aktualisierungen suchen "
                       "(dauert auch nicht lange)?\nSpäter auch über Suche|Nach Aktualisierungen suchen..."),
        MessageButtons::YesNo);
    if (answer == MessageAnswer::Yes) {
        emit UpdateCentreRequested();
        FindUpdateCmdExecute();
    }
    // The day is noted whatever the answer, and it is read after the question was closed, so a no
    // also waits the configured days before asking again.
    settings.Set(KorKeys::LastUpdateCheck, DayNumberText(HostServices::Clock().Now(), decimalSeparator));
}

void TMaintenanceCommands::FindUpdateCmdExecute()
{
    // Modal to the window without a nested loop of its own; released when it closes.
    auto* dialog = new TUpdateFrm(m_services.module, m_services.store.Categories(), m_services.settings, m_window);
    // The dialog is not run with exec; it deletes itself on close, and the connections below end
    // with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TUpdateFrm::HelpRequested, this, [this](const QString& topic) {
        if (m_services.showHelp)
            m_services.showHelp(topic);
    });
    // New categories from the dialog refresh the reference data's top categories; a failed load
    // shows the table's error.
    connect(dialog, &TUpdateFrm::CategoriesUpdated, this, [this] {
        if (!m_services.reference.LoadTopCategories(m_services.store.Categories()))
            ShowError(m_services.store.Categories().LastError());
    });
    dialog->setWindowModality(Qt::WindowModal);
    emit UpdateCentreOpened(dialog);
    dialog->show();
}

void TMaintenanceCommands::ImportCmdExecute()
{
    ImportWatchListCmdExecute(m_window, m_services.store.Articles(), m_services.reference, nullptr,
                              m_services.progress);
    // The callback runs after every import call, with no check of what was imported.
    if (m_services.articlesImported)
        m_services.articlesImported();
}
