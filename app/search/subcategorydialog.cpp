/*
 * Shows the sub-categories of one main category as a tree in a dialog and gives back the number of
 * the node chosen with OK. PlanCategoryTree turns the flat category rows into parent indices and
 * an insertion order. LoadTree is deferred by showEvent until the dialog is visible; it fetches
 * the rows from the CategoryTable, builds one item per row in that order and then enables the
 * tree. SelectCategory and accept find and read a node's number through its IdRole data, so the
 * number never depends on the shown text.
 */
#include "subcategorydialog.h"

#include <QDialogButtonBox>
#include <QHash>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Item data role holding each node's category number as a qint64; SelectCategory matches on it and
// accept reads it back.
constexpr int IdRole = Qt::UserRole + 1;

} // namespace

// Worked example: rows id 1 (root), id 3 with parent 2, and id 2 with parent 1. The first pass
// places id 2 below row 0 and leaves row 1 waiting. The second pass finds id 2 at index 2, so
// parents becomes [-1, 2, 0] and order becomes [0, 2, 1].
CategoryTreePlan PlanCategoryTree(const QList<CategoryRow>& rows)
{
    CategoryTreePlan plan;
    // Every entry starts at -1 and only row 0 keeps it, so it stays the single top-level item; an
    // empty input returns three empty lists.
    plan.parents.fill(-1, rows.size());
    if (rows.isEmpty())
        return plan;
    QHash<qint64, int> placed; // category number -> row index, for the rows in the tree
    plan.order.append(0);
    // The first row's own parent number is never read; it is the root whatever its ppid.
    placed.insert(rows[0].id, 0);

    QList<int> waiting;
    qint64 lastPpid = 0;
    int lastParent = -1;
    bool haveLast = false;
    for (int i = 1; i < rows.size(); ++i) {
        // Rows come grouped by parent: look the parent up again only when it changes.
        if (!haveLast || rows[i].ppid != lastPpid) {
            lastPpid = rows[i].ppid;
            lastParent = placed.value(lastPpid, -1);
            haveLast = true;
        }
        if (lastParent < 0) {
            waiting.append(i);
            // A later row with the same parent must look again once this one's parent exists.
            haveLast = false;
            continue;
        }
        plan.parents[i] = lastParent;
        plan.order.append(i);
        // With duplicate category numbers the first placed row keeps the number, so all children
        // of that number hang below it.
        if (!placed.contains(rows[i].id))
            placed.insert(rows[i].id, i);
    }

    // Further passes in list order until a pass places nothing more.
    bool progress = true;
    // Each pass that continues has placed at least one waiting row, so the loop ends. A row placed
    // in a pass is already visible to the later rows of that same pass.
    while (!waiting.isEmpty() && progress) {
        progress = false;
        QList<int> still;
        for (int i : std::as_const(waiting)) {
            const int parent = placed.value(rows[i].ppid, -1);
            if (parent < 0) {
                still.append(i);
                continue;
            }
            plan.parents[i] = parent;
            plan.order.append(i);
            if (!placed.contains(rows[i].id))
                placed.insert(rows[i].id, i);
            progress = true;
        }
        waiting = still;
    }
    // What still waits has a parent number that no placed row carries, including rows whose
    // parents only point at each other; these hang below row 0 and are listed in orphans.
    for (int i : std::as_const(waiting)) {
        plan.parents[i] = 0;
        plan.order.append(i);
        plan.orphans.append(i);
    }
    return plan;
}

TSubCatfrm::TSubCatfrm(CategoryTable& categories, const QString& mainCategoryNumber, QWidget* parent)
    : QDialog(parent), m_categories(categories), m_mainCategory(mainCategoryNumber)
{
    setObjectName(QStringLiteral("SubCatfrm"));
    setWindowTitle(QStringLiteral("Unterkategorie wählen"));
    resize(353, 376);
    m_model = new QStandardItemModel(this);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("CatTree"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tree stays disabled and the busy bar visible until LoadTree has filled the model.
    m_tree->setEnabled(false);
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("SearchAnimation"));
    // A range of 0 to 0 makes the bar a busy indicator without a value.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumHeight(12);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-click goes through accept, so the node that the first click made current and selected
    // is the one chosen.
    connect(m_tree, &QTreeView::doubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_busy);
    layout->addWidget(m_tree, 1);
    layout->addWidget(buttons);
}

TSubCatfrm::~TSubCatfrm() = default;

void TSubCatfrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loaded once the dialog is on screen, so the animation shows meanwhile.
    if (!m_loaded)
        QTimer::singleShot(0, this, &TSubCatfrm::LoadTree);
}

void TSubCatfrm::LoadTree()
{
    // The flag prevents a second build when LoadTree is called directly before or after the timer
    // fires.
    if (m_loaded)
        return;
    m_loaded = true;
    m_model->clear();
    bool ok = false;
    // A main category number that is not an integer, or a lookup that finds nothing, leaves rows
    // empty: the tree ends up empty but still enabled, and the busy bar hides.
    const qint64 main = m_mainCategory.toLongLong(&ok);
    QList<CategoryRow> rows;
    if (ok) {
        if (std::optional<QList<CategoryRow>> found = m_categories.CategoriesOf(main))
            rows = std::move(*found);
    }
    const CategoryTreePlan plan = PlanCategoryTree(rows);
    QList<QStandardItem*> items(rows.size(), nullptr);
    // Walking plan.order guarantees that items[parent] already exists when a child is appended;
    // only row 0 has parent -1 and goes to the top level.
    for (int i : plan.order) {
        // A row named Kabel with number 42 reads "Kabel (# 42)"; the later sort uses this whole
        // text.
        auto* item = new QStandardItem(rows[i].name + QStringLiteral(" (# ") + QString::number(rows[i].id) +
                                       QLatin1Char(')'));
        item->setData(rows[i].id, IdRole);
        item->setEditable(false);
        items[i] = item;
        const int parent = plan.parents[i];
        if (parent < 0)
            m_model->appendRow(item);
        else
            items[parent]->appendRow(item);
    }
    m_model->sort(0);
    // The only top-level row is the root, so expanding index 0 opens its direct children.
    if (m_model->rowCount() > 0)
        m_tree->expand(m_model->index(0, 0));
    m_tree->setEnabled(true);
    m_busy->hide();
}

bool TSubCatfrm::SelectCategory(qint64 id)
{
    // Searches from the first top-level item through all levels and stops at the first exact match
    // of the number.
    const QModelIndexList found =
        m_model->match(m_model->index(0, 0), IdRole, id, 1, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return false;
    // Setting the current index also selects the item, which accept requires.
    m_tree->setCurrentIndex(found.first());
    return true;
}

void TSubCatfrm::accept()
{
    const QModelIndex current = m_tree->currentIndex();
    // A current but unselected node counts as no choice; the reset clears any choice left from an
    // earlier OK.
    if (current.isValid() && m_tree->selectionModel()->isSelected(current))
        m_chosen = current.data(IdRole).toLongLong();
    else
        m_chosen.reset();
    QDialog::accept();
}
