/*
 * Shows the favourites in a two-column list of name and search words and lets the user remove,
 * rename and move them, applying each change to the FavoriteList at once. Model row i and
 * favourite i must stay the same entry: every handler first changes the FavoriteList and, only
 * when that succeeds, changes the same model row instead of refilling the model. The row buttons
 * are enabled only while a row is selected. OK and Escape only close the dialog, since nothing is
 * left to apply.
 */
#include "favoritesdialog.h"

#include "favoritelist.h"
#include "inputbox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

TManageFavsfrm::TManageFavsfrm(FavoriteList& favorites, QWidget* parent) : QDialog(parent), m_favorites(favorites)
{
    setObjectName(QStringLiteral("ManageFavsfrm"));
    setWindowTitle(QStringLiteral("Favoriten verwalten..."));
    // Column 0 holds the name, column 1 the search words.
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Titel"), QStringLiteral("Suchbegriff")});
    List = new QTreeView(this);
    List->setObjectName(QStringLiteral("FavList"));
    List->setAccessibleName(QStringLiteral("Favoriten"));
    List->setModel(m_model);
    List->setRootIsDecorated(false);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    // Names change only through the rename button, so the list stays in step with the
    // FavoriteList.
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->header()->resizeSection(0, 100);
    List->header()->resizeSection(1, 295);

    btnRemove = new QPushButton(QStringLiteral("&Entfernen"), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnRename = new QPushButton(QStringLiteral("&Umbenennen"), this);
    btnRename->setObjectName(QStringLiteral("btnRename"));
    btnUp = new QToolButton(this);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setArrowType(Qt::UpArrow);
    btnUp->setAccessibleName(QStringLiteral("Nach oben"));
    btnDown = new QToolButton(this);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setArrowType(Qt::DownArrow);
    btnDown->setAccessibleName(QStringLiteral("Nach unten"));
    btnHelp = new QPushButton(QStringLiteral("&Hilfe"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    // With autoDefault off, Enter presses OK even while one of these buttons has the focus.
    for (QPushButton* b : {btnRemove, btnRename, btnHelp})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(btnRemove);
    buttons->addWidget(btnRename);
    buttons->addWidget(btnUp);
    buttons->addWidget(btnDown);
    buttons->addStretch();
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List, 1);
    layout->addLayout(buttons);
    // Never smaller than 421 by 325, larger if the layout needs it, e.g. with a bigger font, and
    // fixed so it cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(421, 325)));

    // Escape closes the dialog like OK (QDialog's reject); both only close.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnRemove, &QPushButton::clicked, this, &TManageFavsfrm::RemoveSelected);
    connect(btnRename, &QPushButton::clicked, this, &TManageFavsfrm::RenameSelected);
    connect(btnUp, &QToolButton::clicked, this, &TManageFavsfrm::MoveSelectedUp);
    connect(btnDown, &QToolButton::clicked, this, &TManageFavsfrm::MoveSelectedDown);
    connect(btnHelp, &QPushButton::clicked, this, [this] { emit HelpRequested(QStringLiteral("favoritenverwalten")); });
    // The row buttons follow the selection; after changes that may leave nothing selected,
    // updateButtons is also called directly.
    connect(List->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TManageFavsfrm::updateButtons);

    fillList();
    updateButtons();
}

void TManageFavsfrm::fillList()
{
    // All rows go first, so filling again does not list a favourite twice; row i is favourite i.
    m_model->removeRows(0, m_model->rowCount());
    for (const TFindInfo& favorite : m_favorites.Items()) {
        auto* name = new QStandardItem(favorite.Name);
        auto* words = new QStandardItem(favorite.SearchText);
        m_model->appendRow({name, words});
    }
}

int TManageFavsfrm::SelectedRow() const
{
    const QModelIndexList rows = List->selectionModel()->selectedRows();
    // With single selection of whole rows, the first selected row is the only one.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TManageFavsfrm::SelectRow(int row)
{
    // An out-of-range row clears the selection instead, which disables the row buttons through
    // selectionChanged.
    if (row < 0 || row >= m_model->rowCount()) {
        List->clearSelection();
        return;
    }
    // Setting the current index as well moves the keyboard's current row along with the selection.
    List->setCurrentIndex(m_model->index(row, 0));
    List->selectionModel()->select(m_model->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TManageFavsfrm::updateButtons()
{
    const bool selected = SelectedRow() >= 0;
    for (QWidget* button : {static_cast<QWidget*>(btnRemove), static_cast<QWidget*>(btnRename),
                            static_cast<QWidget*>(btnUp), static_cast<QWidget*>(btnDown)})
        button->setEnabled(selected);
}

void TManageFavsfrm::RemoveSelected()
{
    const int row = SelectedRow();
    // The model row is removed only after the list removed the favourite, keeping both in step.
    if (row < 0 || !m_favorites.Remove(row))
        return;
    m_model->removeRow(row);
    // Removing the selected row may leave nothing selected, so the buttons are updated directly.
    updateButtons();
}

void TManageFavsfrm::RenameSelected()
{
    const int row = SelectedRow();
    if (row < 0 || !m_favorites.Contains(row))
        return;
    InputRequest request;
    request.caption = QStringLiteral("Favorit umbenennen...");
    request.prompt = QStringLiteral("Neuer Name:");
    request.text = m_favorites.At(row).Name;
    // Cancel gives no value; an empty name is refused by Rename, and then list and model both stay
    // unchanged.
    const std::optional<QString> name = AskInput(this, request);
    if (!name || !m_favorites.Rename(row, *name))
        return;
    m_model->item(row, 0)->setText(*name);
}

void TManageFavsfrm::moveSelected(int delta)
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // Moving up at the top or down at the bottom fails in the list, and the model is then left
    // alone.
    const bool moved = delta < 0 ? m_favorites.MoveUp(row) : m_favorites.MoveDown(row);
    if (!moved)
        return;
    // The row is taken out and put back one place away instead of refilling; e.g. moving row 2 up
    // swaps favourites 2 and 1, takes model row 2, inserts it at 1 and selects row 1, so repeated
    // clicks keep moving the same favourite.
    const QList<QStandardItem*> items = m_model->takeRow(row);
    m_model->insertRow(row + delta, items);
    SelectRow(row + delta);
}

void TManageFavsfrm::MoveSelectedUp()
{
    moveSelected(-1);
}

void TManageFavsfrm::MoveSelectedDown()
{
    moveSelected(1);
}
