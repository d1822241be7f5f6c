/*
 * Turns rows from either kind of list into StatisticsRow values and counts them into sales
 * statistics. FromStored and FromResult split the end time into date and time parts. Count filters
 * each row by currency and kind, adds it to the totals and to one hour or weekday slot, and
 * decides a sale either from the bids of a fixed-price offer or from an ended auction that has a
 * bidder. OverviewValues, ChartSlots and the static text helpers read the finished counters. Count
 * only adds, so Zero must run between computations that reuse one object.
 */
#include "statistics.h"

#include "articlecells.h"
#include "articletable.h"
#include "articlevalues.h"
#include "resulttable.h"
#include "storeformats.h"

#include <QLocale>

namespace {

// a / b rounded to the nearest whole number, halves away from zero (b > 0).
qint64 roundedQuotient(qint64 a, qint64 b)
{
    // Example: 7 / 2 gives (7 + 1) / 2 = 4, and -7 / 2 gives -((7 + 1) / 2) = -4, so 3.5 rounds
    // away from zero either way.
    const qint64 half = b / 2;
    return a >= 0 ? (a + half) / b : -((-a + half) / b);
}

// The database form "YYYY-MM-DD HH:MM:SS"; false when the text is not one.
bool readStorageTime(QStringView text, QDate& date, QTime& time)
{
    // The separators are checked at their fixed positions first, so only digit fields remain: four
    // year digits and two digits for each other part.
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':' ||
        text[16] != u':')
        return false;
    // Any non-digit clears ok, but the loop still finishes; the value is then meaningless and is
    // discarded below.
    auto number = [&text](qsizetype from, qsizetype length, bool& ok) {
        int value = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                ok = false;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    bool ok = true;
    // QDate and QTime become invalid for out-of-range parts such as month 13 or hour 24, and the
    // check below catches that.
    date = QDate(number(0, 4, ok), number(5, 2, ok), number(8, 2, ok));
    time = QTime(number(11, 2, ok), number(14, 2, ok), number(17, 2, ok));
    if (!ok || !date.isValid() || !time.isValid()) {
        // Both parts are reset, so a failed read leaves the end unreadable rather than half set.
        date = QDate();
        time = QTime();
        return false;
    }
    return true;
}

} // namespace

void StatisticsRow::SetEnd(const QDateTime& end)
{
    // An invalid moment makes both parts invalid, the same state that readStorageTime leaves on
    // failure, so Count treats rows from either source alike.
    endDate = end.isValid() ? end.date() : QDate();
    endTime = end.isValid() ? end.time() : QTime();
}

StatisticsRow StatisticsRow::FromStored(const StoredArticle& article)
{
    StatisticsRow r;
    r.currencyId = article.currencyId;
    // A missing typeid becomes 0, which passes only the two All kinds.
    r.kind = article.typeId.value_or(0);
    r.curprice = article.curprice;
    r.buynowprice = article.buynowprice;
    r.curbids = article.curbids;
    r.amount = article.amount;
    // The result is ignored: on failure both parts are already invalid.
    readStorageTime(article.endtime, r.endDate, r.endTime);
    r.highestbidder = article.highestbidder;
    return r;
}

StatisticsRow StatisticsRow::FromResult(const ResultTable& table, int row)
{
    const ResultTable::Row& hit = table.At(row);
    StatisticsRow r;
    r.currencyId = hit.currencyid;
    // The kind comes from the row's values, because the result table holds no typeid.
    r.kind = table.RowValues(row).ArticleType();
    r.curprice = hit.curprice;
    r.buynowprice = hit.buynowprice;
    // Missing bids and amounts stay empty, as in stored rows, and Count reads them as 0.
    if (hit.curbids)
        r.curbids = *hit.curbids;
    if (hit.amount)
        r.amount = *hit.amount;
    r.SetEnd(ArticleCells::EndMoment(hit.endtime));
    r.highestbidder = hit.highestbidder;
    return r;
}

ComputeStatistics::ComputeStatistics(Choices choices, QDateTime now)
    : m_choices(std::move(choices)), m_nowDate(now.date()), m_nowTime(now.time())
{}

bool ComputeStatistics::passes(const StatisticsRow& row) const
{
    // A row with no currency never matches, because an empty optional differs from any number.
    if (row.currencyId != m_choices.currency)
        return false;
    // Kinds 3 and 4 pass only under the two All choices.
    switch (m_choices.kind) {
    case StatisticsKind::AuctionsOnly:
        return row.kind == 1;
    case StatisticsKind::BuyNowOnly:
        return row.kind == 2;
    default:
        return true;
    }
}

void ComputeStatistics::Count(const StatisticsRow& row)
{
    if (!passes(row))
        return;

    // A row whose end cannot be read is counted into hour 0 or Monday (slot 1) and is never
    // treated as ended.
    const bool readable = row.endDate.isValid() && row.endTime.isValid();
    const int hour = readable ? row.endTime.hour() : 0;
    const int day = readable ? row.endDate.dayOfWeek() : 1;
    const bool week = m_choices.view == StatisticsView::Week;
    TStatisticsdata::Slot& slot = week ? m_data.daySlots[day] : m_data.hourSlots[hour];
    qint64& slotSum = week ? m_data.daySums[day] : m_data.hourSums[hour];

    const qint64 amount = row.amount.value_or(0);
    // A missing amount or an amount of 0 counts as one item; an amount of 5 adds 5 to offered.
    const int quantity = amount == 0 ? 1 : static_cast<int>(amount);
    m_data.offeredCount += quantity;
    slot.offered += quantity;

    const qint64 bids = row.curbids.value_or(0);
    const qint64 buyNow = row.buynowprice.value_or(0);
    const qint64 price = row.curprice.value_or(0);
    // A fixed-price offer counts its items sold in the bid field.
    const bool fixedPriceSale = buyNow != 0 && price == 0 && bids > 0 && amount > 0;
    bool auctionSale = false;
    // Ended means the end lies strictly before the moment given to the constructor, compared by
    // date and then by time.
    const bool ended = readable && (row.endDate < m_nowDate || (row.endDate == m_nowDate && row.endTime < m_nowTime));
    if (ended) {
        // For rows whose bidder is ArticleMarkers::PrivateAuction, an ended auction counts as sold
        // only when it has bids; for other rows, any highest bidder means sold.
        if (row.highestbidder == ArticleMarkers::PrivateAuction())
            auctionSale = bids != 0;
        else
            auctionSale = !row.highestbidder.isEmpty();
    }
    if (!fixedPriceSale && !auctionSale)
        return;

    // A fixed-price sale counts its bids as items sold; any other sale counts as one.
    const int sold = fixedPriceSale ? static_cast<int>(bids) : 1;
    m_data.soldCount += sold;
    slot.sold += sold;

    qint64 saleAmount = 0;
    // The by-price kinds sum curprice, so a fixed-price sale (curprice 0) adds 0 there. The
    // buy-now kinds sum buyNow per item sold: 25000 × 3 = 75000 for the example above.
    if (m_choices.kind == StatisticsKind::AllByPrice || m_choices.kind == StatisticsKind::AuctionsOnly)
        saleAmount = price;
    else
        saleAmount = fixedPriceSale ? buyNow * bids : buyNow;
    m_data.priceSum += saleAmount;
    slotSum += saleAmount;

    // The unit price of a fixed-price sale is buyNow, not the summed amount, so lowest and highest
    // compare single items.
    const qint64 unit = fixedPriceSale ? buyNow : saleAmount;
    if (!m_data.hasLowest || m_data.lowestPrice > unit) {
        m_data.lowestPrice = unit;
        m_data.hasLowest = true;
    }
    if (m_data.highestPrice < unit)
        m_data.highestPrice = unit;
}

QStringList ComputeStatistics::OverviewTitles()
{
    return {QStringLiteral("Statistik"),
            QStringLiteral("Anzahl insgesamt:"),
            QStringLiteral("Anzahl Verkäufe:"),
            QStringLiteral("Anzahl Nichtverkäufe:"),
            QStringLiteral("Verkaufsquote insgesamt:"),
            QString(),
            QStringLiteral("Verkäufe: Kleinster Preis:"),
            QStringLiteral("Verkäufe: Größter Preis:"),
            QStringLiteral("Verkäufe: Durchschnittlicher Preis:")};
}

QString ComputeStatistics::priceText(qint64 amount) const
{
    return Amount::Text(amount, 2) + u' ' + m_choices.shortcut;
}

QStringList ComputeStatistics::OverviewValues() const
{
    const TStatisticsdata& d = m_data;
    QString quota = QStringLiteral("0 %");
    if (d.offeredCount != 0) {
        // Example: 3 sold of 8 offered gives 37.50, written with Amount::DecimalSeparator as the
        // decimal mark; with nothing offered the text stays "0 %".
        const double percent = static_cast<double>(d.soldCount) / d.offeredCount * 100.0;
        quota = QString::number(percent, 'f', 2).replace(u'.', Amount::DecimalSeparator()) + QStringLiteral(" %");
    }
    // priceSum divided by soldCount and rounded half away from zero; with no sale the zero text is
    // built directly.
    const QString average = d.soldCount > 0 ? priceText(roundedQuotient(d.priceSum, d.soldCount))
                                            : QStringLiteral("0,00 ") + m_choices.shortcut;
    // The list lines up with OverviewTitles row by row; the lowest and highest prices show 0 when
    // nothing was sold.
    return {QStringLiteral("Wert"),
            QString::number(d.offeredCount),
            QString::number(d.soldCount),
            QString::number(d.offeredCount - d.soldCount),
            quota,
            QString(),
            priceText(d.lowestPrice),
            priceText(d.highestPrice),
            average};
}

QList<ComputeStatistics::ChartSlot> ComputeStatistics::ChartSlots() const
{
    const bool week = m_choices.view == StatisticsView::Week;
    // The week view yields 7 bars for days 1 to 7, skipping entry 0 of the day arrays; the day
    // view yields 24 bars for hours 0 to 23.
    const int first = week ? 1 : 0;
    const int last = week ? 7 : 23;
    QList<ChartSlot> bars;
    bars.reserve(last - first + 1);
    for (int s = first; s <= last; ++s) {
        const TStatisticsdata::Slot& counts = week ? m_data.daySlots[s] : m_data.hourSlots[s];
        const qint64 sum = week ? m_data.daySums[s] : m_data.hourSums[s];
        ChartSlot slot;
        slot.x = s;
        slot.sold = counts.sold;
        // Every offered item that was not sold counts here, so one row with an amount above 1 can
        // add several.
        slot.notSold = counts.offered - counts.sold;
        if (counts.sold != 0) {
            slot.average = roundedQuotient(sum, counts.sold);
            slot.averageLabel = ArticleCells::GroupedAmountText(slot.average);
        }
        bars.append(slot);
    }
    return bars;
}

QString ComputeStatistics::HelpText(StatisticsBasis basis, const QString& currencyText, StatisticsKind kind,
                                    const QString& viewText)
{
    // The price field named here matches the one Count sums: curprice for the by-price kinds,
    // buynowprice otherwise.
    const bool byPrice = kind == StatisticsKind::AllByPrice || kind == StatisticsKind::AuctionsOnly;
    return QStringLiteral("Diese Ansicht zeigt eine allgemeine Übersicht der %1 in der Währung \"%2\". Dabei werden "
                          "für die Preise die Daten aus dem Feld \"%3\" betrachtet.\nWenn Du die Registerkarte "
                          "\"Statistiken\" wählst, wird eine %4 angezeigt.")
        .arg(basis == StatisticsBasis::MarkedArticles ? QStringLiteral("markierten Artikel")
                                                      : QStringLiteral("Artikel der markierten Sektion"),
             currencyText, byPrice ? QStringLiteral("Preis") : QStringLiteral("Sofort-Kaufen Preis"), viewText);
}

QString ComputeStatistics::AxisLabel(StatisticsView view, int index, const QString& label)
{
    if (view == StatisticsView::Week) {
        // Bar index 0 is Monday, day slot 1, hence the + 1 for QLocale, where weekday 1 is Monday.
        if (index >= 0 && index <= 6)
            return QLocale().dayName(index + 1, QLocale::ShortFormat);
        return label;
    }
    // In the day view the bar index and the hour are the same, so index 5 reads "5h".
    if (index >= 0 && index <= 23)
        return QString::number(index) + u'h';
    return label;
}
