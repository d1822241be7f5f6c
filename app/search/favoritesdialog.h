#pragma once

#include <QDialog>
#include <functional>

class FavoriteList;
class QPushButton;
class QStandardItemModel;
class QTreeView;
class QToolButton;

// "Favoriten verwalten...": lists the favourites by name and search words and removes, renames and
// reorders them. Every change goes to the favourites list at once.
class TManageFavsfrm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TManageFavsfrm)

public:
    explicit TManageFavsfrm(FavoriteList& favorites, QWidget* parent = nullptr);

    // The row selected in the list, or -1.
    int SelectedRow() const;
    void SelectRow(int row);

    void RemoveSelected();
    void RenameSelected();
    void MoveSelectedUp();
    void MoveSelectedDown();

    QTreeView* List = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnRename = nullptr;
    QToolButton* btnUp = nullptr;
    QToolButton* btnDown = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnOk = nullptr;

signals:
    void HelpRequested(const QString& topic);

private:
    void fillList();
    void updateButtons();
    void moveSelected(int delta);

    FavoriteList& m_favorites;
    QStandardItemModel* m_model = nullptr;
};
