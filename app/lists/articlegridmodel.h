#pragma once

#include "columnlayout.h"
#include "themecolors.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QVector>
#include <functional>

class ArticleRowSource;
class ReferenceData;

// The table model of an article grid: the visible columns of the column template over the rows of
// an ArticleRowSource. Cell texts and colours come from ArticleCells, the same rules the alarm
// program's list uses; this class only maps them onto Qt's roles.
//
// Roles: DisplayRole the cell text; DecorationRole the pictures of the image and watched columns,
// and in lists of stored articles the archive's picture before the article number;
// ForegroundRole the end-time colour of the endtime column; BackgroundRole the stripes; ToolTipRole
// the full text; FieldRole the raw value of the source.
class TArticleGridModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TArticleGridModel)

public:
    enum Role
    {
        FieldRole = Qt::UserRole + 1,
    };

    // The colours of the end-time column (BitTimeColor, NoTimeColor of the main window).
    struct Colors
    {
        QColor bitTime = Qt::red;
        QColor noTime = Qt::blue;
    };

    // `columns` is copied (the grid's columns are the template's at the time the grid is made).
    TArticleGridModel(ArticleRowSource& source, const ReferenceData& reference, const ColumnLayout& columns,
                      QObject* parent = nullptr);
    ~TArticleGridModel() override;

    ArticleRowSource& Source() const { return m_source; }
    void SetColors(const Colors& colors);
    // Takes another column layout (the column dialog changed the template).
    void SetColumns(const ColumnLayout& columns);
    // Which articles have a whole archived copy: their number cell shows the archive's picture. Unset,
    // no cell does. Answers are kept until ArchivesChanged (the archive is read from the disk).
    void SetArchiveMarks(std::function<bool(const QString& id)> archived);
    // Archives were made or removed: the number cells ask again.
    void ArchivesChanged();
    // Whether a row's number cell shows the archive's picture.
    bool RowArchived(int row) const;

    // The field shown in a column (ArticleField), the column of a field (-1 when not shown), and the
    // column's template entry.
    int FieldOfColumn(int column) const;
    int ColumnOfField(int field) const;
    const ColumnSpec& Column(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // The text a cell shows, by row and field, for every field (also the hidden ones).
    QString CellText(int row, int field) const;

    // The MIME type of dragged rows: the article numbers, one a line.
    static QString ArticleIdsMimeType();
    // The fields whose column titles show a picture before the text.
    static QStringList PictureTitleFields();

private:
    void connectSource();

    ArticleRowSource& m_source;
    const ReferenceData& m_reference;
    QVector<ColumnSpec> m_columns; // visible columns only
    QVector<int> m_fields;         // field of each visible column
    Colors m_colors;
    ThemeColors::Stripes m_stripes;
    QIcon m_pictureIcon;
    QIcon m_storedIcon;
    QIcon m_watchedIcon;
    QIcon m_archiveIcon;
    std::function<bool(const QString& id)> m_archived;
    mutable QHash<QString, bool> m_archivedSeen;
};
