#pragma once

#include <QDateTime>
#include <QString>

// What the remaining-time label shows for an article's end time at a given moment.
struct RemainingTime
{
    enum class Tone
    {
        Normal, // black
        Soon,   // at most one hour left: BitTimeColor
        Ended,  // NoTimeColor; the countdown stops
    };
    QString text;
    Tone tone = Tone::Normal;
};

// "2T 05:07:09" from one day on, "0T 00:41:13" below a day, "Artikel beendet" after the end.
RemainingTime RemainingTimeAt(const QDateTime& end, const QDateTime& now);
