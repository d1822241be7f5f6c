/*
 * Turns stored article values into the texts and end states that the article lists show. Prices go
 * through Amount, and date-times through StorageTime and ParseDateTimeText. The end state and the
 * countdown are computed against a `now` the caller passes in, so the caller decides the clock and
 * several cells can share one moment.
 */
#include "articlecells.h"

#include "datetimetext.h"
#include "referencedata.h"
#include "storeformats.h"


namespace ArticleCells {

QString PriceText(std::optional<qint64> amount)
{
    return amount ? Amount::Text(*amount, 2) : QString();
}

QString MoneyText(const QString& currencyShortcut, std::optional<qint64> amount)
{
    if (!amount)
        return {};
    return currencyShortcut + u' ' + GroupedAmountText(*amount);
}

QString GroupedAmountText(qint64 amount)
{
    // Thousands points every three digits of the whole part.
    QString text = Amount::Text(amount, 2);
    const QChar separator = Amount::DecimalSeparator();
    // The thousands mark is whichever of point and comma is not the decimal sign.
    const QChar thousands = separator == u'.' ? u',' : u'.';
    qsizetype end = text.indexOf(separator);
    if (end < 0)
        end = text.size();
    const qsizetype begin = text.startsWith(u'-') ? 1 : 0;
    // Steps left from the decimal sign in threes and stops before the first digit or the minus
    // sign. For "-1234567,50", end is 8, so marks go in at 5 and then 2, giving "-1.234.567,50".
    // For "123,00" nothing is inserted.
    for (qsizetype pos = end - 3; pos > begin; pos -= 3)
        text.insert(pos, thousands);
    return text;
}

QString CurrencyText(const ReferenceData& reference, std::optional<int> currency)
{
    // The currency number is turned into text because the reference lookup is keyed on text.
    return currency ? reference.CurrencyShortcut(QString::number(*currency)) : QString();
}

QString CurrencyText(const ReferenceData& reference, const QString& currency)
{
    return currency.trimmed().isEmpty() ? QString() : reference.CurrencyShortcut(currency);
}

QString StoredDateTimeText(QStringView storage)
{
    const QString text = StorageTime::ToUserText(storage);
    // When StorageTime cannot read the text, the stored text is shown as it stands.
    return text.isEmpty() ? storage.toString() : text;
}

QString DateTimeCellText(QStringView text)
{
    // The list form is what a search tab holds: shown as it stands, without a round trip.
    if (text.size() > 4 && text.at(4) == u'-')
        return StoredDateTimeText(text);
    return text.toString();
}

QDateTime EndMoment(QStringView endText)
{
    // The list form is tried first, then the database form. If neither can be read, the result is
    // invalid, and EndStateOf then gives Normal.
    if (const auto moment = ParseDateTimeText(endText))
        return *moment;
    return StorageTime::ToDateTime(endText);
}

EndState EndStateOf(const QDateTime& end, const QDateTime& now)
{
    if (!end.isValid() || !now.isValid())
        return EndState::Normal;
    if (now > end)
        return EndState::Ended;
    // Exactly one hour left still counts as Soon.
    if (now.secsTo(end) <= 3600)
        return EndState::Soon;
    return EndState::Normal;
}

Countdown CountdownAt(const QDateTime& end, const QDateTime& now)
{
    const qint64 msecs = now.msecsTo(end);
    // Any moment past the end gives the ended text. Exactly at the end, msecs is 0 and the
    // countdown shows "0T 00:00:00".
    if (msecs < 0)
        return {QStringLiteral("Artikel beendet"), EndState::Ended};
    constexpr qint64 Day = 86400000;
    constexpr qint64 Hour = 3600000;
    // The clock is the remainder within the current day, in seconds. 90061000 ms gives 1 day with
    // a remainder of 3661 s, shown as "1T 01:01:01".
    const qint64 rest = (msecs % Day) / 1000;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                              .arg((rest / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(rest % 60, 2, 10, QLatin1Char('0'));
    return {QString::number(msecs / Day) + QStringLiteral("T ") + clock,
            msecs <= Hour ? EndState::Soon : EndState::Normal};
}

EndState EndStateOf(QStringView endText, const QDateTime& now)
{
    return EndStateOf(EndMoment(endText), now);
}

} // namespace ArticleCells
