#pragma once

#include "categorytable.h"

#include <QDialog>
#include <QList>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTreeView;

// Where each catalogue row goes in the sub-category tree: the first row is the root, every other row
// hangs below the row with its parent's number. Rows whose parent comes later are placed in further
// passes; rows whose parent never appears hang below the root, so nothing the catalogue offers is
// out of reach and the passes always end.
struct CategoryTreePlan
{
    // For each row (same order as the input) the index of its parent row; -1 for the root.
    QList<int> parents;
    // The order in which the rows are put into the tree (a parent always before its children).
    QList<int> order;
    // The rows placed below the root because their parent is missing.
    QList<int> orphans;
};
CategoryTreePlan PlanCategoryTree(const QList<CategoryRow>& rows);

// "Unterkategorie wählen": the categories of one top-level category as a tree; OK gives the chosen
// category's number.
class TSubCatfrm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSubCatfrm)

public:
    TSubCatfrm(CategoryTable& categories, const QString& mainCategoryNumber, QWidget* parent = nullptr);
    ~TSubCatfrm() override;

    // Builds the tree from the database (done once, when the dialog is first shown).
    void LoadTree();
    bool Loaded() const { return m_loaded; }
    // The chosen node's number when the dialog was closed with OK and a node was chosen.
    std::optional<qint64> ChosenCategory() const { return m_chosen; }

    QTreeView* Tree() const { return m_tree; }
    QStandardItemModel* Model() const { return m_model; }
    // Chooses the node with that number (for the keyboard-less callers); false when there is none.
    bool SelectCategory(qint64 id);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CategoryTable& m_categories;
    QString m_mainCategory;
    QTreeView* m_tree = nullptr;
    QStandardItemModel* m_model = nullptr;
    QProgressBar* m_busy = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_loaded = false;
    std::optional<qint64> m_chosen;
};
