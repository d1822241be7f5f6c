/*
 * Runs the import command in order: it asks for confirmation, gets a path from the injected
 * chooser or a file dialog, reads the file through ReadWatchList and stores it through
 * StoreWatchList. It then reports either the failure or the count. The early exits for answer No,
 * an empty path or an unreadable file all return 0 with nothing stored.
 */
#include "watchlistimport.h"

#include "runprogress.h"
#include "services.h"
#include "watchlist.h"

#include <QFile>
#include <QFileDialog>

namespace {

QString chooseWatchList(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Die Liste der beobachteten Artikel importieren aus..."));
    dialog.setObjectName(QStringLiteral("ImportDlg"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Beobachtete Artikel (watch.lst)"));
    dialog.selectFile(QStringLiteral("watch.lst"));
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    // A cancelled dialog, or one accepted with no file, gives an empty path, which the caller
    // treats as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

int ImportWatchListCmdExecute(QWidget* parent, ArticleTable& articles, const ReferenceData& reference,
                              std::function<QString()> chooseFile, IRunProgress* progress)
{
    // A modal question; any answer but Yes ends the command before the file chooser opens.
    const MessageAnswer answer = ShowMessage(
        MessageIcon::Question, QStringLiteral("Vindaro"),
        QStringLiteral(
            "Bitte wähle im nächsten Dialogfeld die Datei watch.lst im alten Vindaro 1.* Verzeichnis aus, um "
            "die dort beobachteten Artikel zu importieren. Die Artikel werden dann in der Sektion "
            "\"Beobachtete Artikel\" gespeichert, dann kannst Du sie in andere Sektionen einsortieren.\n"
            "Bitte beachte, dass dabei das Feld \"1. Kategorie\" frei bleibt und Artikel mit gleicher "
            "Artikelnummer überschrieben werden.\n\nWillst Du jetzt fortfahren?"),
        MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes)
        return 0;
    // An injected chooser replaces the dialog entirely; parent is then not used for choosing.
    const QString path = chooseFile ? chooseFile() : chooseWatchList(parent);
    if (path.isEmpty())
        return 0;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.").arg(path));
        return 0;
    }
    // ReadWatchList cannot fail, so any bytes, even an empty file, reach StoreWatchList; an empty
    // list imports 0 articles.
    const WatchList list = ReadWatchList(file.readAll(), reference);
    const WatchListImportResult result = StoreWatchList(list, articles, progress);
    // The count shown is the number stored before the failure, e.g. "nach 3 Artikeln" when the
    // fourth failed; the success message is then not shown.
    if (!result.error.isEmpty()) {
        ShowError(QStringLiteral("Der Import aus \"%1\" wurde nach %2 Artikeln abgebrochen:\n%3")
                      .arg(path)
                      .arg(result.imported)
                      .arg(result.error));
        return result.imported;
    }
    // The closing status appears only when the progress panel was really shown; a stopped import
    // still ends with the count message below.
    if (progress && result.shown) {
        progress->ShowStatus(result.stopped
                                 ? QStringLiteral("Import nach %1 Artikeln vom Benutzer abgebrochen").arg(result.imported)
                                 : QStringLiteral("Import abgeschlossen"));
    }
    ShowMessage(MessageIcon::None, QStringLiteral("Vindaro"),
                QString::number(result.imported) + QStringLiteral(" Artikel importiert."));
    return result.imported;
}
