/*
 * A tool button whose icon shows the current colour, and whose instant popup offers a grid of
 * swatches and a button for the full colour dialog. A swatch click or an accepted dialog both go
 * through SetColor. SetColor redraws the icon with updateIcon and emits ColorChanged only when the
 * colour really changes.
 */
#include "colorbutton.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

const QVector<QColor>& TColorButton::Palette()
{
    // Built once, on the first call, and shared by every button.
    static const QVector<QColor> colors = {
        QColor(255, 255, 255), QColor(255, 0, 0),     QColor(0, 255, 0),     QColor(0, 0, 255),
        QColor(191, 215, 191), QColor(0, 0, 0),       QColor(127, 0, 0),     QColor(0, 127, 0),
        QColor(0, 0, 127),     QColor(159, 191, 239), QColor(191, 191, 191), QColor(255, 255, 0),
        QColor(0, 255, 255),   QColor(255, 0, 255),   QColor(255, 247, 239), QColor(127, 127, 127),
        QColor(127, 127, 0),   QColor(0, 127, 127),   QColor(127, 0, 127),   QColor(159, 159, 159),
    };
    return colors;
}

TColorButton::TColorButton(QWidget* parent)
    : QToolButton(parent)
{
    setText(QStringLiteral("Farbe wählen"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);

    auto* menu = new QMenu(this);
    auto* panel = new QWidget(menu);
    auto* layout = new QVBoxLayout(panel);
    auto* grid = new QGridLayout();
    grid->setSpacing(2);
    const QVector<QColor>& colors = Palette();
    for (int i = 0; i < colors.size(); ++i) {
        auto* swatch = new QToolButton(panel);
        swatch->setObjectName(QStringLiteral("swatch%1").arg(i));
        swatch->setAutoRaise(true);
        QPixmap pixmap(18, 18);
        pixmap.fill(colors[i]);
        swatch->setIcon(QIcon(pixmap));
        const QColor color = colors[i];
        // Each swatch captures its own colour by value, so its handler does not read the palette
        // again.
        connect(swatch, &QToolButton::clicked, this, [this, menu, color] {
            // The popup closes before SetColor, so listeners of ColorChanged run with the menu
            // already gone, even when the colour does not change.
            menu->close();
            SetColor(color);
        });
        // Four per row: swatch 9 lands in row 2, column 1, and the 20 colours fill 5 rows.
        grid->addWidget(swatch, i / 4, i % 4);
    }
    layout->addLayout(grid);
    auto* other = new QPushButton(QStringLiteral("&Andere"), panel);
    other->setObjectName(QStringLiteral("OtherColor"));
    connect(other, &QPushButton::clicked, this, [this, menu] {
        menu->close();
        openOther();
    });
    layout->addWidget(other);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(panel);
    menu->addAction(action);
    setMenu(menu);
    // The icon is drawn once here for the starting black, because SetColor skips an unchanged
    // colour.
    updateIcon();
}

void TColorButton::SetColor(const QColor& color)
{
    // Setting the same colour again neither redraws nor emits, so listeners see only real changes.
    if (color == m_color)
        return;
    m_color = color;
    updateIcon();
    emit ColorChanged(color);
}

void TColorButton::openOther()
{
    QColorDialog dialog(m_color, this);
    // 16 custom colour slots, white at first.
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        if (!QColorDialog::customColor(i).isValid())
            QColorDialog::setCustomColor(i, Qt::white);
    // A cancelled dialog leaves the colour as it was.
    if (dialog.exec() == QDialog::Accepted)
        SetColor(dialog.selectedColor());
}

void TColorButton::updateIcon()
{
    QPixmap pixmap(24, 14);
    pixmap.fill(m_color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // The outline sits on the last column and row, 23 and 13, so it stays inside the 24 x 14
    // pixmap.
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    setIcon(QIcon(pixmap));
}
