#pragma once

#include "sectiontable.h"

#include <QList>
#include <QTreeView>
#include <functional>
#include <optional>

class QMimeData;
class QStandardItem;
class QStandardItemModel;

// The pictures of the section tree's nodes. The picture decides what a node is for the commands.
namespace SectionPicture {
inline constexpr int Group = 0;   // "Meine Artikel" and its two children
inline constexpr int Folder = 1;  // a folder of the user, also "Sektionen"
inline constexpr int Section = 2; // a section of the user: holds articles
} // namespace SectionPicture

// Where one row of Sections hangs in the tree: below the user entry numbered `parent`, or directly
// below "Sektionen" when `parent` is 0.
struct SectionPlacement
{
    SectionRow row;
    int parent = 0;
};

// The order in which the rows of Sections (parents' numbers ascending) are added to the tree, each
// after its parent. Rows whose parent comes later are kept back and placed in later passes; a row
// whose parent never turns up (missing, or part of a cycle) hangs directly below "Sektionen", so
// every row appears once and the passes always end.
QList<SectionPlacement> PlaceSections(const QList<SectionRow>& rows);

// The section tree `Sections` of the main window, and the same tree in the save dialog: the fixed
// nodes "Meine Artikel" (with "Beobachtete Artikel" and "Meine Verkäufe") and "Sektionen", below
// which the user's folders and sections hang. Each node carries its number and picture. Read only;
// a right click selects the node under the mouse before the menu is asked for.
class TSectionTree final : public QTreeView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSectionTree)

public:
    static constexpr int NumberRole = Qt::UserRole + 1;
    static constexpr int PictureRole = Qt::UserRole + 2;

    explicit TSectionTree(QWidget* parent = nullptr);
    ~TSectionTree() override;

    QStandardItemModel* Model() const { return m_model; }
    // "Sektionen", the root of the user's entries.
    QStandardItem* Root() const;
    // A fixed node by its number (-1 to -4), or null.
    QStandardItem* FixedNode(int number) const;
    // The user entry with that number (only the entries below "Sektionen" are searched), or null.
    QStandardItem* UserEntry(int number) const;

    static int Number(const QStandardItem* node);
    static int Picture(const QStandardItem* node);
    static bool IsFolder(const QStandardItem* node) { return Picture(node) == SectionPicture::Folder; }

    QStandardItem* SelectedNode() const;
    std::optional<int> SelectedNumber() const;
    // Selects a node (null clears the selection) and shows it.
    void Select(QStandardItem* node);

    // Removes every user entry (the children of "Sektionen").
    void ClearUserEntries();
    // Adds a user entry as the last child of `parent`.
    QStandardItem* AddEntry(QStandardItem* parent, const SectionRow& row);
    // Sorts the user entries by name on every level, in the order of the user's language; the
    // fixed nodes keep their places.
    void SortEntries();

    // Drops of article rows: `accepts` says whether the dragged data are rows of an article list.
    // Without it the tree takes no drops.
    void SetDropFilter(std::function<bool(const QMimeData*)> accepts);
    // Whether rows may be dropped on a node: a section, "Beobachtete Artikel" or "Meine Verkäufe".
    static bool AcceptsRowsOn(const QStandardItem* node);

signals:
    // The selected node changed (also to none).
    void NodeChanged();
    // A right click selected the node under the mouse (or none); the menu belongs at `globalPos`.
    void MenuRequested(const QPoint& globalPos);
    void NodeDoubleClicked();
    // Article rows were dropped on the node with this number.
    void RowsDropped(int number);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QStandardItem* nodeAt(const QPoint& pos) const;
    QStandardItem* dropTarget(const QPoint& pos, const QMimeData* data) const;

    QStandardItemModel* m_model;
    std::function<bool(const QMimeData*)> m_acceptsDrop;
};

// Adds the user's folders and sections below the tree's "Sektionen" node (the caller removes the
// old ones first), sorts them, and with `preselect` selects the user entry of that number and
// opens it (nothing is selected when no entry has it; a selected fixed node of that number stays).
// False when the store failed (the reason in sections.LastError()); the tree then holds no entries.
bool LoadSectionTree(TSectionTree& tree, SectionTable& sections, std::optional<int> preselect);
