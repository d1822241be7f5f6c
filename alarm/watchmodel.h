#pragma once

#include "columnlayout.h"
#include "themecolors.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QString>

class ReferenceData;
class TWatchMonitor;

// The list of Klaxira over the watch monitor's rows: the columns of the column template (cols.dat)
// with the cells every article list shows (currency short names, "0.00" prices, end-time colours,
// striped rows), the row indicator with its second image on marked rows, and bold rows for the
// articles that changed since the user last looked.
class TWatchModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TWatchModel)

public:
    TWatchModel(const TWatchMonitor& monitor, const ReferenceData& reference, QObject* parent = nullptr);

    void SetColumns(const ColumnLayout& layout);
    const ColumnLayout& Columns() const { return m_layout; }
    void SetColors(const QColor& bitTime, const QColor& noTime);
    // Rebuilds the list from the monitor's rows (after every watch query).
    void Reload();
    // The end-time colours move with the clock.
    void RefreshEndTimes();
    // Articles that changed since the user last saw the window (article number -> what changed):
    // their rows are drawn bold and tell the change as their tip.
    void SetChanges(const QHash<qint64, QString>& changes);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString cellText(int row, const QString& field) const;

    const TWatchMonitor& m_monitor;
    const ReferenceData& m_reference;
    ColumnLayout m_layout;
    QColor m_bitTime = Qt::red;
    QColor m_noTime = Qt::blue;
    QIcon m_imageIcon;
    QIcon m_markIcon;
    QIcon m_rowIcon;
    QHash<qint64, QString> m_changes;
    ThemeColors::Stripes m_stripes;
};
