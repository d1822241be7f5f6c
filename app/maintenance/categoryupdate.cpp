/*
 * Runs the category update. TCategoryUpdate::Run fetches the first main category and the address
 * list through an ICategorySource, calls DeleteTopLevel once before the first write, then fetches
 * each further address in turn and hands every page's lines to WriteCategories. WriteCategories
 * splits the raw lines, reconciles them with the rows stored under the main category named by the
 * first line, and moves or inserts the rest. A cancel is only looked at between pages.
 * RunCategoryUpdateWithoutWindow drives the same run from the command line and judges success by
 * the last status text.
 */
#include "categoryupdate.h"

#include "articlestore.h"
#include "categorytable.h"
#include "cp1252.h"
#include "moduleexports.h"
#include "services.h"
#include "testplugin.h"

#include <QSet>

#include <cstdio>

namespace {

// One split category line; all three parts are kept as text and parsed only where a number is
// needed.
struct Line
{
    QString number;
    QString name;
    QString parent;
};

// "number=name;parent": the name is everything between the first "=" and the last ";".
Line splitLine(const std::string& raw)
{
    // For "12=A;B;3" the number is "12", the name "A;B" (not trimmed) and the parent "3"; a line
    // without "=" is all number, with an empty name and parent.
    const QString text = FromWin1252(raw);
    Line line;
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    line.number = (equals < 0 ? text : text.left(equals)).trimmed();
    const QString value = equals < 0 ? QString() : text.mid(equals + 1);
    const qsizetype semicolon = value.lastIndexOf(QLatin1Char(';'));
    line.name = semicolon < 0 ? value : value.left(semicolon);
    line.parent = semicolon < 0 ? QString() : value.mid(semicolon + 1).trimmed();
    return line;
}

void writeError(const QString& number)
{
    ShowMessage(MessageIcon::None, QString(),
                QStringLiteral("Beim Schreiben der Kategorie ") + number +
                    QStringLiteral(" ist ein Fehler aufgetreten. Bitte melde es dem Autor."));
}

} // namespace

void ModuleCategorySource::First(std::vector<std::string>& urls, std::vector<std::string>& lines)
{
    // The export is resolved before every call. When it is missing, the module's error is shown
    // only for the first failure of this source, and the lists are left untouched.
    if (auto first = VINDARO_RESOLVE(m_module, UpdateCategories1))
        first(urls, lines);
    else if (!std::exchange(m_told, true))
        ShowError(m_module.LastError());
}

void ModuleCategorySource::Next(std::vector<std::string>& lines, const std::string& url)
{
    if (auto next = VINDARO_RESOLVE(m_module, UpdateCategories2))
        next(lines, url.c_str());
    else if (!std::exchange(m_told, true))
        ShowError(m_module.LastError());
}

bool WriteCategories(CategoryTable& categories, const std::vector<std::string>& rawLines)
{
    if (rawLines.empty())
        return true;
    QList<Line> lines;
    lines.reserve(static_cast<qsizetype>(rawLines.size()));
    for (const std::string& raw : rawLines)
        lines.append(splitLine(raw));
    // The first line's number names the main category that all lines are written under.
    const QString main = lines.first().number;
    bool mainOk = false;
    const qint64 m = main.toLongLong(&mainOk);
    if (!mainOk) {
        writeError(main);
        return false;
    }

    // Phase 1: the rows already stored for this main category.
    const std::optional<QList<CategoryRow>> stored = categories.RowsOf(m);
    if (!stored) {
        writeError(main);
        return false;
    }
    for (const CategoryRow& row : *stored) {
        const QString id = QString::number(row.id);
        const auto found = std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.number == id; });
        if (found == lines.end()) {
            // The site no longer lists it: the row stays for the articles that name it.
            if (!categories.SetMpid(row.id, CategoryTable::Dropped)) {
                writeError(id);
                return false;
            }
            continue;
        }
        const Line line = *found;
        // A matched line is taken out, so phase 2 only sees lines with no stored row under this
        // main category.
        lines.erase(found);
        if (line.name == row.name && line.parent == QString::number(row.ppid) && main == QString::number(row.mpid))
            continue;
        bool parentOk = false;
        const qint64 parent = line.parent.toLongLong(&parentOk);
        if (!parentOk || !categories.Update(row.id, line.name, parent, m)) {
            writeError(id);
            return false;
        }
    }

    // Phase 2: the lines left over, moved here from another main category or new.
    if (lines.isEmpty() || main == QLatin1String("0"))
        return true;
    // Reaching here needs leftover lines and a main category other than "0"; a "0" main category
    // only has its stored rows reconciled.
    const std::optional<QList<qint64>> ids = categories.Ids();
    if (!ids) {
        writeError(lines.first().number);
        return false;
    }
    QSet<qint64> known(ids->begin(), ids->end());
    for (const Line& line : std::as_const(lines)) {
        bool numberOk = false;
        bool parentOk = false;
        const qint64 number = line.number.toLongLong(&numberOk);
        const qint64 parent = line.parent.toLongLong(&parentOk);
        // An id stored anywhere is moved here by Update; an unknown id is inserted.
        const bool ok = numberOk && parentOk &&
                        (known.contains(number) ? categories.Update(number, line.name, parent, m)
                                                : categories.Insert(number, line.name, parent, m));
        if (!ok) {
            writeError(line.number);
            return false;
        }
        // Adding the number makes a repeated line update the row just inserted, instead of
        // inserting it twice.
        known.insert(number);
    }
    return true;
}

void TCategoryUpdate::showReadError(const QString& forumAddress)
{
    ShowMessage(MessageIcon::Error, QStringLiteral("Fehler"),
                QStringLiteral("Bei der Aktualisierung ist ein Fehler aufgetreten. Entweder es konnte keine Verbindung "
                               "zu eBay hergestellt werden, oder die Seiten wurden umgestellt. Hinweise dazu findest "
                               "Du im Forum unter ") +
                    forumAddress + QLatin1Char('.'));
}

void TCategoryUpdate::Run(ICategorySource& source, CategoryTable& categories, const QString& forumAddress)
{
    if (m_running)
        return;
    m_running = true;
    m_cancel = false;
    emit RunningChanged(true);

    std::vector<std::string> urls;
    std::vector<std::string> lines;
    // The lambda lets every early return still reset m_running and signal the end below.
    [&] {
        emit Status(QStringLiteral("Lade Hauptkategorien..."));
        source.First(urls, lines);
        const int count = static_cast<int>(urls.size());
        emit Progress(count, 0);
        // Position 1 of the count once the first page is in; with no addresses both values stay 0.
        emit Progress(count, std::min(1, count));
        if (urls.empty())
            return;
        emit Status(QStringLiteral("Schreibe 1. Hauptkategorie..."));
        // Fewer than two lines means the page read failed; the run ends with the error box and
        // without a final status.
        if (lines.size() < 2) {
            showReadError(forumAddress);
            return;
        }
        // A cancel already asked for skips writing the first page and leaves the stored top-level
        // categories alone.
        if (!m_cancel) {
            // Every main category comes back with its own list.
            if (categories.DeleteTopLevel())
                WriteCategories(categories, lines);
            else
                ShowError(categories.LastError());
        }
        for (size_t i = 1; i < urls.size(); ++i) {
            // After a cancel the remaining addresses are passed over without reading, and the
            // final status reports the stop.
            if (m_cancel)
                continue;
            const QString n = QString::number(i + 1);
            emit Status(QStringLiteral("Lade ") + n + QStringLiteral(". Hauptkategorie..."));
            lines.clear();
            source.Next(lines, urls[i]);
            emit Status(QStringLiteral("Schreibe ") + n + QStringLiteral(". Hauptkategorie..."));
            emit Progress(count, static_cast<int>(i + 1));
            if (lines.size() < 2) {
                showReadError(forumAddress);
                return;
            }
            WriteCategories(categories, lines);
        }
        emit Status(m_cancel ? QStringLiteral("Aktualisierung abgebrochen")
                             : QStringLiteral("Aktualisierung abgeschlossen"));
    }();
    m_running = false;
    emit RunningChanged(false);
}

int RunCategoryUpdateWithoutWindow(const QString& programDir)
{
    ArticleStore store;
    if (store.Open(programDir) != StoreDatabase::OpenResult::Opened) {
        std::fprintf(stderr, "%s\n", store.LastError().toLocal8Bit().constData());
        return 1;
    }
    TTestPlugIn module(programDir);
    ModuleCategorySource source(module);
    TCategoryUpdate update;
    QString last;
    QObject::connect(&update, &TCategoryUpdate::Status, [&last](const QString& text) {
        last = text;
        std::printf("%s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
    });
    update.Run(source, store.Categories(), QString());
    // The exit code rests only on the last status text, so a run that ends without the completion
    // text (a read error, or no addresses at all) gives 1.
    return last == QLatin1String("Aktualisierung abgeschlossen") ? 0 : 1;
}
