#pragma once

#include <QList>
#include <QString>
#include <optional>

class StoreDatabase;

// One entry of the user's section tree.
struct SectionRow
{
    int id = 0;
    QString name;
    int ppid = 0;  // the parent folder; 0 directly below "Sektionen"
    int imgid = 0; // 1 folder, 2 section (0 is shown as a section)
};

// The table Sections: the user's folders and sections. Failures return false or nullopt with the
// reason in LastError() (see StoreDatabase).
class SectionTable final
{
public:
    static constexpr int FolderImage = 1;
    static constexpr int SectionImage = 2;

    explicit SectionTable(StoreDatabase& db) : m_db(db) {}

    QString LastError() const;

    // Every entry, parents' numbers ascending (the order the tree is built in).
    std::optional<QList<SectionRow>> Sections();
    // Name and parent of one entry, or nullopt when there is none (LastError empty) or on failure.
    std::optional<SectionRow> Section(int id);
    // Adds an entry and returns its number; numbers of deleted entries are never given again.
    std::optional<int> AddSection(const QString& name, int ppid, const QString& note, int imgid);
    bool DeleteSection(int id);
    bool RenameSection(int id, const QString& name);
    // The entry's note ("" when it has none), or nullopt when there is no such entry or on failure.
    std::optional<QString> Note(int id);
    bool SetNote(int id, const QString& note);

private:
    StoreDatabase& m_db;
};
