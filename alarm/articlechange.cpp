/*
 * Turns two readings of a watched article's row into at most one change with its German message,
 * and gathers the changes of one round into one notification. Between checks for an ending first
 * and for bids that came in only after that. NoticeOf works only with the texts that Between made.
 */
#include "articlechange.h"

#include "articlecells.h"
#include "articletable.h"

#include <QStringList>

namespace ArticleChanges {

namespace {

constexpr int FixedPrice = 2; // typeid "Sofort-Kaufen"

// Empty without a current price, so callers pick the wording without a price. The currency follows
// the amount only when the reference data gives a text for it.
QString money(const StoredArticle& article, const ReferenceData& reference)
{
    if (!article.curprice)
        return {};
    const QString currency = ArticleCells::CurrencyText(reference, article.currencyId);
    const QString amount = ArticleCells::GroupedAmountText(*article.curprice);
    return currency.isEmpty() ? amount : amount + u' ' + currency;
}

QString bidsText(qint64 bids)
{
    return bids == 1 ? QStringLiteral("1 Gebot") : QString::number(bids) + QStringLiteral(" Gebote");
}

} // namespace

std::optional<ArticleChange> Between(const StoredArticle& before, const StoredArticle& after,
                                     const ReferenceData& reference)
{
    ArticleChange change;
    change.id = after.id;
    const QString price = money(after, reference);
    const qint64 bids = after.curbids.value_or(0);

    // An ending is told only on the reading where allcurrent turns true. A later reading that is
    // also final falls through to the nullopt below, so each ending is told once.
    if (after.allcurrent && !before.allcurrent) {
        if (bids > 0 || !after.highestbidder.isEmpty()) {
            change.kind = ArticleChange::Kind::Sold;
            change.text = price.isEmpty() ? QStringLiteral("Beendet: %1 – verkauft").arg(after.title)
                                          : QStringLiteral("Beendet: %1 – verkauft für %2").arg(after.title, price);
        } else {
            change.kind = ArticleChange::Kind::Unsold;
            change.text = QStringLiteral("Beendet ohne Verkauf: %1").arg(after.title);
        }
        return change;
    }
    // A missing bid count counts as zero. Before 3 and after 3 returns nothing, and so does a
    // lower count; before 3 and after 4 goes on.
    if (after.allcurrent || bids <= before.curbids.value_or(0))
        return std::nullopt;
    if (after.typeId == FixedPrice) {
        change.kind = ArticleChange::Kind::NewPurchase;
        change.text = QStringLiteral("Neuer Kauf: %1 – jetzt %2 verkauft").arg(after.title, QString::number(bids));
        return change;
    }
    change.kind = ArticleChange::Kind::NewBid;
    change.text = price.isEmpty()
                      ? QStringLiteral("Neues Gebot: %1 – jetzt %2").arg(after.title, bidsText(bids))
                      : QStringLiteral("Neues Gebot: %1 – jetzt %2 (%3)").arg(after.title, price, bidsText(bids));
    return change;
}

Notice NoticeOf(const QList<ArticleChange>& changes)
{
    if (changes.isEmpty())
        return {};
    // A single change needs no count: its text is the summary and the body stays empty.
    if (changes.size() == 1)
        return {changes.first().text, QString()};
    QStringList lines;
    for (const ArticleChange& change : changes) {
        if (lines.size() == NoticeLines)
            break;
        lines << change.text;
    }
    // Seven changes give five lines, then "… und 2 weitere", under the summary "7 Änderungen bei
    // beobachteten Artikeln".
    if (changes.size() > NoticeLines)
        lines << QStringLiteral("… und %1 weitere").arg(changes.size() - NoticeLines);
    return {QStringLiteral("%1 Änderungen bei beobachteten Artikeln").arg(changes.size()), lines.join(u'\n')};
}

} // namespace ArticleChanges
