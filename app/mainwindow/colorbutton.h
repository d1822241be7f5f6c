#pragma once

#include <QColor>
#include <QToolButton>

// A button that shows a colour and opens a palette of 20 colours (4 columns, 5 rows) with a button
// "&Andere" for the system's colour chooser.
class TColorButton final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TColorButton)

public:
    explicit TColorButton(QWidget* parent = nullptr);

    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);

    static const QVector<QColor>& Palette();

signals:
    void ColorChanged(const QColor& color);

private:
    void openOther();
    void updateIcon();

    QColor m_color = Qt::black;
};
