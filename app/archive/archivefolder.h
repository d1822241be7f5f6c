#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The local archive of article pages: the folder "Archiv" in the user's program directory, one
// folder per article number, and in it one numbered folder per archived copy (1, 2, ...): the page
// as the site sent it (original.html), the page with its pictures pointing at the local copies
// (seite.html), the pictures (bild-1.jpg, ...) and the index file index.ini. Every name comes from
// the article number and a counter, never from a page.
//
// The index file is written last, so a copy without one was cut short (the program ended while it
// was written): it never counts as an archive and the next archiving of the article removes it.
class ArchiveFolder final
{
public:
    // What index.ini says of one whole copy.
    struct Copy
    {
        qint64 id = 0;
        int number = 0;      // the counter: the copy's folder name
        QString folder;      // absolute path of the copy's folder
        QString address;     // the page's address
        QDateTime archived;  // when it was made (the program's clock)
        qint64 size = 0;     // bytes of all its files
        int pictures = 0;    // pictures kept
        QStringList notes;   // what is missing and why, one line each

        QString PageFile() const;
    };

    // `root` is the folder "Archiv" (made when the first copy is written).
    explicit ArchiveFolder(QString root);

    const QString& Root() const { return m_root; }
    QString ArticleFolder(qint64 id) const;

    // The newest whole copy of an article, if it has one.
    std::optional<Copy> Latest(qint64 id) const;
    bool HasArchive(qint64 id) const { return Latest(id).has_value(); }
    // Every whole copy of an article, oldest first.
    QList<Copy> Copies(qint64 id) const;
    // The articles that have a folder in the archive (whole or not), in ascending order.
    QList<qint64> Articles() const;

    // Starts a new copy of an article: copies that were cut short are removed, and the next counter's
    // folder is made. Its path, or an empty text (with the reason in `error`) when it cannot be made.
    QString BeginCopy(qint64 id, QString* error = nullptr);
    // Ends a copy by writing its index file; the copy counts from then on.
    bool FinishCopy(const QString& folder, const Copy& copy, QString* error = nullptr);
    // Removes a copy that could not be finished.
    void DiscardCopy(const QString& folder);

    // Removes everything archived of an article.
    bool Remove(qint64 id);
    // Bytes of all files in the archive, or of one article's folder.
    qint64 TotalSize() const;
    qint64 ArticleSize(qint64 id) const;

    // The articles to offer for deletion when the archive is larger than `budget` bytes: ended
    // articles only (`ended` says which), the one archived longest ago first, as many as bring the
    // archive within the budget (all ended ones when that is not possible). Empty within the budget.
    QList<qint64> BeyondBudget(qint64 budget, const std::function<bool(qint64 id)>& ended) const;

    static constexpr const char* IndexName = "index.ini";
    static constexpr const char* OriginalName = "original.html";
    static constexpr const char* PageName = "seite.html";

private:
    std::optional<Copy> readCopy(qint64 id, int number) const;
    QList<int> copyNumbers(qint64 id) const;

    QString m_root;
};
