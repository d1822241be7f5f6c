/*
 * Builds the read-only section tree on a QStandardItemModel. The constructor creates the fixed
 * nodes. LoadSectionTree adds the user's entries below "Sektionen" in the order PlaceSections
 * works out, then sorts them. Every node stores its number under NumberRole and its picture under
 * PictureRole, and Number, Picture, FixedNode and UserEntry read these back so the commands can
 * tell what a node is. Selection changes raise NodeChanged, and a right click selects before it
 * asks for a menu. Drops are taken only after SetDropFilter installs a filter, and only on nodes
 * that AcceptsRowsOn allows. RowsDropped then reports the target's number.
 */
#include "sectiontree.h"

#include "articletable.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSet>
#include <QStandardItemModel>
#include <QStyle>

namespace {

// A node whose children sort by their texts in the order of the user's language.
class SectionNode final : public QStandardItem
{
public:
    using QStandardItem::QStandardItem;

    // sortChildren uses this comparison. localeAwareCompare places accented and umlaut names where
    // the user's language expects them, not by code point.
    bool operator<(const QStandardItem& other) const override
    {
        return QString::localeAwareCompare(text(), other.text()) < 0;
    }
    // A copy is again a SectionNode, so it keeps the locale-aware ordering.
    QStandardItem* clone() const override { return new SectionNode(*this); }
};

// Group and Folder each get their own standard icon. Section, and any other value, gets the file
// icon.
QIcon pictureIcon(int picture)
{
    QStyle* style = QApplication::style();
    switch (picture) {
    case SectionPicture::Group:
        return style->standardIcon(QStyle::SP_DirHomeIcon);
    case SectionPicture::Folder:
        return style->standardIcon(QStyle::SP_DirIcon);
    default:
        return style->standardIcon(QStyle::SP_FileIcon);
    }
}

// Nodes cannot be edited or dragged. Whether a drop lands on a node is decided in dropEvent
// through AcceptsRowsOn, not by these item flags.
SectionNode* makeNode(const QString& text, int picture)
{
    auto* node = new SectionNode(pictureIcon(picture), text);
    node->setEditable(false);
    node->setDropEnabled(false);
    node->setDragEnabled(false);
    node->setData(picture, TSectionTree::PictureRole);
    return node;
}

// The search is depth-first, in tree order, and returns the first node whose number matches.
QStandardItem* findEntry(QStandardItem* parent, int number)
{
    for (int i = 0; i < parent->rowCount(); ++i) {
        QStandardItem* child = parent->child(i);
        if (TSectionTree::Number(child) == number)
            return child;
        if (QStandardItem* found = findEntry(child, number))
            return found;
    }
    return nullptr;
}

} // namespace

QList<SectionPlacement> PlaceSections(const QList<SectionRow>& rows)
{
    QList<SectionPlacement> placed;
    placed.reserve(rows.size());
    QSet<int> known;
    QList<SectionRow> deferred;

    // Top-level entries first, then every row whose parent is already there; the others wait.
    for (const SectionRow& row : rows) {
        if (row.ppid == 0) {
            placed.append({row, 0});
            known.insert(row.id);
        }
    }
    for (const SectionRow& row : rows) {
        if (row.ppid == 0)
            continue;
        if (known.contains(row.ppid)) {
            placed.append({row, row.ppid});
            known.insert(row.id);
        } else {
            deferred.append(row);
        }
    }

    // Passes over the waiting rows until none is left. A pass that places nothing means the rest
    // waits for a parent that is missing or waits on itself through a cycle: the first of them
    // then goes below "Sektionen", and its own children can follow in the next pass.
    while (!deferred.isEmpty()) {
        bool progress = false;
        // `i` does not move forward when a row is removed, so the row that shifts into its place
        // is checked too. A row placed early in a pass can let later rows of the same pass follow.
        for (qsizetype i = 0; i < deferred.size();) {
            const SectionRow& row = deferred.at(i);
            if (known.contains(row.ppid)) {
                placed.append({row, row.ppid});
                known.insert(row.id);
                deferred.removeAt(i);
                progress = true;
            } else {
                ++i;
            }
        }
        if (!progress) {
            // Every pass removes at least one row, so `deferred` shrinks and the loop ends.
            const SectionRow orphan = deferred.takeFirst();
            placed.append({orphan, 0});
            known.insert(orphan.id);
        }
    }
    return placed;
}

TSectionTree::TSectionTree(QWidget* parent) : QTreeView(parent), m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("Sections"));
    setAccessibleName(QStringLiteral("Sektionen"));
    setModel(m_model);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setContextMenuPolicy(Qt::NoContextMenu);
    // The view is set up for drops only, but it takes none until SetDropFilter turns acceptDrops
    // on.
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(false);
    setDropIndicatorShown(true);

    // The fixed nodes of the tree's design, numbered by their position n as -(n+1).
    SectionNode* myArticles = makeNode(QStringLiteral("Meine Artikel"), SectionPicture::Group);
    myArticles->appendRow(makeNode(QStringLiteral("Beobachtete Artikel"), SectionPicture::Group));
    myArticles->appendRow(makeNode(QStringLiteral("Meine Verkäufe"), SectionPicture::Group));
    m_model->appendRow(myArticles);
    m_model->appendRow(makeNode(QStringLiteral("Sektionen"), SectionPicture::Folder));
    // The numbers are given in tree order: "Meine Artikel" -1, "Beobachtete Artikel" -2, "Meine
    // Verkäufe" -3, "Sektionen" -4.
    int position = 0;
    for (int top = 0; top < m_model->rowCount(); ++top) {
        QStandardItem* node = m_model->item(top);
        node->setData(-(++position), NumberRole);
        for (int i = 0; i < node->rowCount(); ++i)
            node->child(i)->setData(-(++position), NumberRole);
    }
    expandAll();

    // selectionModel() belongs to the model set above, so this connection has to come after
    // setModel.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TSectionTree::NodeChanged);
}

TSectionTree::~TSectionTree() = default;

QStandardItem* TSectionTree::Root() const
{
    return FixedNode(ReservedSection::Root);
}

// Only the top-level nodes and their direct children are searched, and a top-level match wins.
QStandardItem* TSectionTree::FixedNode(int number) const
{
    for (int top = 0; top < m_model->rowCount(); ++top) {
        QStandardItem* node = m_model->item(top);
        if (Number(node) == number)
            return node;
        // The root is a top-level node, so its children, the user entries, are not searched for
        // it.
        if (number == ReservedSection::Root)
            continue;
        for (int i = 0; i < node->rowCount(); ++i) {
            if (Number(node->child(i)) == number)
                return node->child(i);
        }
    }
    return nullptr;
}

QStandardItem* TSectionTree::UserEntry(int number) const
{
    return findEntry(Root(), number);
}

int TSectionTree::Number(const QStandardItem* node)
{
    // A null node, and a node that has no number stored, both give 0.
    return node ? node->data(NumberRole).toInt() : 0;
}

int TSectionTree::Picture(const QStandardItem* node)
{
    // -1 matches no picture value, so a null node never counts as a section, folder or group.
    return node ? node->data(PictureRole).toInt() : -1;
}

QStandardItem* TSectionTree::SelectedNode() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // Rows are selected whole and there is one column, so the first selected index is the node
    // itself.
    return selected.isEmpty() ? nullptr : m_model->itemFromIndex(selected.first());
}

std::optional<int> TSectionTree::SelectedNumber() const
{
    const QStandardItem* node = SelectedNode();
    return node ? std::optional<int>(Number(node)) : std::nullopt;
}

void TSectionTree::Select(QStandardItem* node)
{
    if (!node) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = node->index();
    // Every ancestor is expanded first, so scrollTo can bring the node into view.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        expand(parent);
    // ClearAndSelect replaces the old selection. The resulting selectionChanged raises
    // NodeChanged.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void TSectionTree::ClearUserEntries()
{
    QStandardItem* root = Root();
    root->removeRows(0, root->rowCount());
}

QStandardItem* TSectionTree::AddEntry(QStandardItem* parent, const SectionRow& row)
{
    // A stored picture 0 is shown as a section.
    const int picture = row.imgid == SectionPicture::Folder ? SectionPicture::Folder : SectionPicture::Section;
    SectionNode* node = makeNode(row.name, picture);
    node->setData(row.id, NumberRole);
    parent->appendRow(node);
    return node;
}

void TSectionTree::SortEntries()
{
    Root()->sortChildren(0, Qt::AscendingOrder);
}

void TSectionTree::SetDropFilter(std::function<bool(const QMimeData*)> accepts)
{
    m_acceptsDrop = std::move(accepts);
    // An empty function turns drops off again.
    setAcceptDrops(static_cast<bool>(m_acceptsDrop));
}

bool TSectionTree::AcceptsRowsOn(const QStandardItem* node)
{
    if (!node)
        return false;
    const int number = Number(node);
    // Sections are told apart by their picture. The two fixed targets are told apart by their
    // number, because they share the Group picture with "Meine Artikel".
    return Picture(node) == SectionPicture::Section || number == ReservedSection::Watched ||
           number == ReservedSection::MySales;
}

QStandardItem* TSectionTree::nodeAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? m_model->itemFromIndex(index) : nullptr;
}

QStandardItem* TSectionTree::dropTarget(const QPoint& pos, const QMimeData* data) const
{
    // The filter runs again at every position, so data it refuses never gets a target.
    if (!m_acceptsDrop || !m_acceptsDrop(data))
        return nullptr;
    QStandardItem* node = nodeAt(pos);
    return AcceptsRowsOn(node) ? node : nullptr;
}

void TSectionTree::mousePressEvent(QMouseEvent* event)
{
    // Every button except the right one keeps the view's default handling.
    if (event->button() != Qt::RightButton) {
        QTreeView::mousePressEvent(event);
        return;
    }
    // A click on empty space selects null, which clears the selection before the menu is asked
    // for.
    Select(nodeAt(event->position().toPoint()));
    event->accept();
    emit MenuRequested(event->globalPosition().toPoint());
}

void TSectionTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The view handles the double click first. The signal is raised only when a node is under the
    // mouse.
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && nodeAt(event->position().toPoint()))
        emit NodeDoubleClicked();
}

void TSectionTree::dragEnterEvent(QDragEnterEvent* event)
{
    // On entry only the data are checked. The target under the mouse is checked in dragMoveEvent
    // and dropEvent.
    if (m_acceptsDrop && m_acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSectionTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (dropTarget(event->position().toPoint(), event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSectionTree::dropEvent(QDropEvent* event)
{
    QStandardItem* node = dropTarget(event->position().toPoint(), event->mimeData());
    if (!node) {
        event->ignore();
        return;
    }
    // The rows stay in their list: only the save is wanted, not a move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The target's number tells the receiver whether the rows go to a section or to one of the two
    // fixed lists.
    emit RowsDropped(Number(node));
}

bool LoadSectionTree(TSectionTree& tree, SectionTable& sections, std::optional<int> preselect)
{
    const std::optional<QList<SectionRow>> rows = sections.Sections();
    // The function returns before the tree is touched, so a store failure adds no entries.
    if (!rows)
        return false;
    QHash<int, QStandardItem*> nodes;
    nodes.reserve(rows->size());
    QStandardItem* root = tree.Root();
    for (const SectionPlacement& p : PlaceSections(*rows)) {
        // PlaceSections places each parent before its children, so the lookup finds it. The root
        // is only the fallback.
        QStandardItem* parent = p.parent == 0 ? root : nodes.value(p.parent, root);
        nodes.insert(p.row.id, tree.AddEntry(parent, p.row));
    }
    tree.SortEntries();

    if (preselect) {
        if (QStandardItem* node = nodes.value(*preselect)) {
            tree.Select(node);
            tree.expand(node->index());
        } else if (tree.SelectedNumber() != preselect) {
            tree.Select(nullptr);
        }
    }
    return true;
}
