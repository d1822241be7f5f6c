/*
 * Reads and writes the per-article archive on disk: each article folder under the root holds
 * numbered copy folders, and a copy counts only when its index file ends with the completion line
 * and its page file exists. copyNumbers lists the counter folders and readCopy parses one index;
 * Latest, Copies and BeginCopy are built on these two. Writing a copy runs BeginCopy, then the
 * caller's files, then FinishCopy, which replaces the index in one step through QSaveFile, while
 * DiscardCopy drops a folder that was not finished. Sizes come from walking the files, and
 * BeyondBudget picks ended articles, oldest copy first, until the total fits.
 */
#include "archivefolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

// Used both to write and to parse the Archiviert line, so a time read back matches the written one
// to the second.
constexpr const char* TimeFormat = "yyyy-MM-dd HH:mm:ss";

// Sums every regular and hidden file below `path`, descending into subfolders without following
// symbolic links.
qint64 folderSize(const QString& path)
{
    qint64 size = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        size += it.fileInfo().size();
    }
    return size;
}

// A folder name made only of digits, without a leading zero: a name this archive wrote.
std::optional<qint64> counterName(const QString& name)
{
    // At most 18 digits keeps the value below the qint64 limit of 19 digits, so toLongLong cannot
    // overflow; "", "0" and "01" are rejected.
    if (name.isEmpty() || name.size() > 18 || name.front() == u'0')
        return std::nullopt;
    for (QChar c : name) {
        // Every character must be an ASCII digit; a sign, space or letter anywhere makes the name
        // one this archive did not write.
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return name.toLongLong();
}

// A value with a line break would otherwise be read back as two index lines, the second possibly
// taken for a key of its own.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

QString ArchiveFolder::Copy::PageFile() const
{
    return QDir(folder).filePath(QString::fromLatin1(PageName));
}

ArchiveFolder::ArchiveFolder(QString root) : m_root(std::move(root)) {}

QString ArchiveFolder::ArticleFolder(qint64 id) const
{
    // The id is not checked here: 0 or -5 give folders named "0" or "-5", which counterName never
    // reports.
    return QDir(m_root).filePath(QString::number(id));
}

QList<int> ArchiveFolder::copyNumbers(qint64 id) const
{
    QList<int> numbers;
    if (id <= 0)
        return numbers;
    const QDir dir(ArticleFolder(id));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        // counterName admits up to 18 digits; the bound keeps the value well inside int before the
        // cast.
        if (const auto n = counterName(name); n && *n < 1000000)
            numbers.append(static_cast<int>(*n));
    }
    // Sorted as numbers so 10 follows 9, which the directory listing's name order would not give.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::optional<ArchiveFolder::Copy> ArchiveFolder::readCopy(qint64 id, int number) const
{
    const QString folder = QDir(ArticleFolder(id)).filePath(QString::number(number));
    QFile index(QDir(folder).filePath(QString::fromLatin1(IndexName)));
    if (!index.open(QIODevice::ReadOnly))
        return std::nullopt;
    Copy copy;
    copy.id = id;
    copy.number = number;
    copy.folder = folder;
    bool complete = false;
    // Each line is split at its first '='; lines without one or starting with it, such as the
    // "[Archiv]" header, are skipped.
    for (const QByteArray& raw : index.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        // The Artikel line is not read back: id and number come from the path, and a key given
        // twice keeps its last value.
        if (key == u"Adresse")
            copy.address = value;
        else if (key == u"Archiviert")
            copy.archived = QDateTime::fromString(value, QString::fromLatin1(TimeFormat));
        else if (key == u"Groesse")
            copy.size = value.toLongLong();
        else if (key == u"Bilder")
            copy.pictures = value.toInt();
        else if (key.startsWith(u"Hinweis"))
            copy.notes.append(value);
        else if (key == u"Vollstaendig")
            complete = value == u"1";
    }
    // The last line says the file was written to its end.
    if (!complete || !QFileInfo::exists(copy.PageFile()))
        return std::nullopt;
    return copy;
}

std::optional<ArchiveFolder::Copy> ArchiveFolder::Latest(qint64 id) const
{
    const QList<int> numbers = copyNumbers(id);
    // Newest counter first; an unfinished copy is passed over, so a cut-short copy above a whole
    // one still leaves the whole one as Latest.
    for (auto it = numbers.crbegin(); it != numbers.crend(); ++it) {
        if (auto copy = readCopy(id, *it))
            return copy;
    }
    return std::nullopt;
}

QList<ArchiveFolder::Copy> ArchiveFolder::Copies(qint64 id) const
{
    QList<Copy> copies;
    // Ascending counters give oldest first; unreadable copies are left out, so the numbers may
    // have gaps.
    for (int n : copyNumbers(id)) {
        if (auto copy = readCopy(id, n))
            copies.append(*copy);
    }
    return copies;
}

QList<qint64> ArchiveFolder::Articles() const
{
    QList<qint64> ids;
    // Any digit-named folder counts, even with no whole copy inside; folders with other names are
    // ignored.
    for (const QString& name : QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (const auto id = counterName(name))
            ids.append(*id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

QString ArchiveFolder::BeginCopy(qint64 id, QString* error)
{
    if (id <= 0) {
        if (error)
            *error = QStringLiteral("Ungültige Artikelnummer");
        return QString();
    }
    // Every unfinished copy is removed, also those below whole ones. Example: 1 and 3 whole, 2 and
    // 4 unfinished: 2 and 4 are removed and next ends as 4.
    int next = 1;
    for (int n : copyNumbers(id)) {
        if (!readCopy(id, n))
            QDir(QDir(ArticleFolder(id)).filePath(QString::number(n))).removeRecursively();
        else
            next = n + 1;
    }
    const QString folder = QDir(ArticleFolder(id)).filePath(QString::number(next));
    // A half-written copy above the last whole one was removed just now, so the name is free.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Der Ordner %1 konnte nicht angelegt werden.").arg(QDir::toNativeSeparators(folder));
        return QString();
    }
    return folder;
}

bool ArchiveFolder::FinishCopy(const QString& folder, const Copy& copy, QString* error)
{
    // QSaveFile writes to a temporary file and replaces index.ini only on commit, so readers never
    // see half of a new index.
    QSaveFile index(QDir(folder).filePath(QString::fromLatin1(IndexName)));
    if (!index.open(QIODevice::WriteOnly)) {
        if (error)
            *error = index.errorString();
        return false;
    }
    QString text = QStringLiteral("[Archiv]\n");
    text += QStringLiteral("Artikel=%1\n").arg(copy.id);
    text += QStringLiteral("Adresse=%1\n").arg(oneLine(copy.address));
    text += QStringLiteral("Archiviert=%1\n").arg(copy.archived.toString(QString::fromLatin1(TimeFormat)));
    // The index's own few bytes are left out of the size: it is written after the count.
    text += QStringLiteral("Groesse=%1\n").arg(folderSize(folder));
    text += QStringLiteral("Bilder=%1\n").arg(copy.pictures);
    for (int i = 0; i < copy.notes.size(); ++i)
        text += QStringLiteral("Hinweis%1=%2\n").arg(i + 1).arg(oneLine(copy.notes[i]));
    // readCopy counts a copy only with this line, so it must stay last.
    text += QStringLiteral("Vollstaendig=1\n");
    index.write(text.toUtf8());
    // A failed write also makes commit fail, so this one check covers both.
    if (!index.commit()) {
        if (error)
            *error = index.errorString();
        return false;
    }
    return true;
}

void ArchiveFolder::DiscardCopy(const QString& folder)
{
    // Only a copy folder of this archive: <root>/<number>/<counter>.
    const QFileInfo info(folder);
    // The folder and its parent must both have counter names and the grandparent must be the root,
    // so the root itself or an article folder is never removed; cleanPath lets "Archiv/" match
    // "Archiv".
    if (!counterName(info.fileName()) || !counterName(QFileInfo(info.path()).fileName()) ||
        QDir::cleanPath(QFileInfo(info.path()).path()) != QDir::cleanPath(m_root))
        return;
    QDir(folder).removeRecursively();
}

bool ArchiveFolder::Remove(qint64 id)
{
    if (id <= 0)
        return false;
    QDir dir(ArticleFolder(id));
    // A missing article folder counts as removed, so true means nothing of the article is left.
    return !dir.exists() || dir.removeRecursively();
}

qint64 ArchiveFolder::TotalSize() const
{
    return folderSize(m_root);
}

qint64 ArchiveFolder::ArticleSize(qint64 id) const
{
    return id > 0 ? folderSize(ArticleFolder(id)) : 0;
}

QList<qint64> ArchiveFolder::BeyondBudget(qint64 budget, const std::function<bool(qint64 id)>& ended) const
{
    // The total includes articles still running, which are never chosen, so the list may leave the
    // archive above the budget.
    qint64 total = TotalSize();
    if (total <= budget)
        return {};
    struct Candidate
    {
        qint64 id;
        QDateTime archived;
        qint64 size;
    };
    QList<Candidate> candidates;
    for (qint64 id : Articles()) {
        if (!ended(id))
            continue;
        const auto latest = Latest(id);
        candidates.append({id, latest ? latest->archived : QDateTime(), ArticleSize(id)});
    }
    // stable_sort keeps the ascending id order of Articles among equal times.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.archived < b.archived; });
    QList<qint64> chosen;
    // Example: total 120 MB, budget 100 MB, oldest ended articles of 15 and 10 MB: after the first
    // 105 MB remain, after the second 95 MB, so both are chosen and the loop stops.
    for (const Candidate& c : candidates) {
        if (total <= budget)
            break;
        chosen.append(c.id);
        total -= c.size;
    }
    return chosen;
}
