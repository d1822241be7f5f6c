#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

class ReferenceData;

// What an article list shows in its cells, for every list of both programs: the main program's
// article grid (search tabs, stored-article tabs, database search) and the alarm program's list.
// No widget and no GUI type: colours are 0xRRGGBB values, the views turn them into brushes.
namespace ArticleCells {

// A price cell: two decimals ("0.00") with the decimal separator in force; empty for no value.
QString PriceText(std::optional<qint64> amount);
// The detail panel's money field: currency short name, a blank, the price with thousands points and
// two decimals (",0.00"); empty when there is no price.
QString MoneyText(const QString& currencyShortcut, std::optional<qint64> amount);
// The price with thousands points and two decimals (",0.00"): "1.234,50".
QString GroupedAmountText(qint64 amount);

// A currency cell: the currency's short name (`CurrencyShortcut`) when the value is not blank.
QString CurrencyText(const ReferenceData& reference, std::optional<int> currency);
QString CurrencyText(const ReferenceData& reference, const QString& currency);

// A date-time cell from the database form "YYYY-MM-DD HH:MM:SS": the list form (short date, a blank,
// the long time). A text that cannot be read is shown unchanged.
QString StoredDateTimeText(QStringView storage);

// A date-time cell from either form a list holds (list form "12.03.2005 18:30:00" or database form):
// the list form; a text that cannot be read is shown unchanged.
QString DateTimeCellText(QStringView text);

// The end-time colour of a row: ended (NoTimeColor), at most one hour left (BitTimeColor), or the
// normal colour. `end` is the end as the list shows it (list form or database form); an end that
// cannot be read is Normal.
enum class EndState
{
    Normal,
    Soon,
    Ended,
};
EndState EndStateOf(const QDateTime& end, const QDateTime& now);
EndState EndStateOf(QStringView endText, const QDateTime& now);

// The end of a list text in either form; invalid when it cannot be read.
QDateTime EndMoment(QStringView endText);

// The running countdown of an article: "2T 05:03:09" from one day on, "0T 00:59:00" below a day
// (Soon at most one hour before the end), "Artikel beendet" (Ended) once the end has passed.
struct Countdown
{
    QString text;
    EndState state = EndState::Normal;
};
Countdown CountdownAt(const QDateTime& end, const QDateTime& now);

} // namespace ArticleCells
