#include "columnfit.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>

namespace ColumnFit {

int TitleWidth(const QFont& font, const QString& title, bool withPicture)
{
    // As the header measures its sections: in bold (a highlighted section is drawn bold) and with
    // room for the sort arrow, which any column may carry.
    QFont bold = font;
    bold.setBold(true);
    QStyleOptionHeader option;
    option.fontMetrics = QFontMetrics(bold);
    option.text = title;
    option.sortIndicator = QStyleOptionHeader::SortDown;
    option.orientation = Qt::Horizontal;
    if (withPicture) {
        // The style measures a picture by its metric; any picture stands for the column's.
        QPixmap picture(16, 16);
        picture.fill(Qt::transparent);
        option.icon = QIcon(picture);
    }
    const QSize size = QApplication::style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize());
    return size.width();
}

ColumnLayout Defaults(const QFont& font, const QStringList& pictureFields)
{
    ColumnLayout layout = ColumnLayout::Defaults();
    for (ColumnSpec& column : layout.Columns())
        column.width = std::max(column.width, TitleWidth(font, column.title, pictureFields.contains(column.field)));
    return layout;
}

} // namespace ColumnFit
