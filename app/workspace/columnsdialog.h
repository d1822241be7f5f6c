#pragma once

#include "columnlayout.h"

#include <QDialog>

class QListWidget;

// The column dialog of the article lists ("Spalten bearbeiten"): show, hide and move the columns of
// the column template.
class TColsDlg final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TColsDlg)

public:
    TColsDlg(const ColumnLayout& layout, QWidget* parent = nullptr);
    ColumnLayout Layout() const;

signals:
    void HelpRequested();

private:
    void move(int delta);

    ColumnLayout m_layout;
    QListWidget* m_list = nullptr;
};
