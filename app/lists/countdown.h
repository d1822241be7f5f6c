#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <functional>

class QLabel;
class QTimer;

// The remaining time of the article in the active tab's detail panel, counted down twice a second
// in the panel's time label while the articles view is shown: black, in the "soon" colour in the
// last hour, in the "ended" colour once the article ended, when the countdown stops.
class TCountdown final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCountdown)

public:
    struct Services
    {
        // The active tab's time label; null when there is none.
        std::function<QLabel*()> label;
        // Whether the articles view is the one shown.
        std::function<bool()> shown;
        // BitTimeColor and NoTimeColor of the settings.
        std::function<QColor()> soonColor;
        std::function<QColor()> endedColor;
    };

    explicit TCountdown(Services services, QObject* parent = nullptr);

    void SetLabelProvider(std::function<QLabel*()> label) { m_services.label = std::move(label); }

    // Counts down to `end` from now on, showing the time at once.
    void Start(const QDateTime& end);
    void Stop();
    bool Running() const;
    // The articles view is shown again: the countdown goes on where a label waits for it.
    void Resume();
    // One step: the label shows the time left.
    void Tick();

private:
    Services m_services;
    QTimer* m_timer = nullptr;
    QDateTime m_end;
};
