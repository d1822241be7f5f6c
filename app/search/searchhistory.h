#pragma once

#include <QString>
#include <QStringList>

// A history list of the search dialog (the search words, the seller names): at most MaxItems texts,
// the most recent first, without repetitions. Kept per user in QSettings("Norvik Soft", "KOR"), in a
// group named after the list, as the values Item_0, Item_1, ... in list order.
class SearchHistory final
{
public:
    static constexpr int MaxItems = 20;

    explicit SearchHistory(QString name) : m_name(std::move(name)) {}

    QString Name() const { return m_name; }
    const QStringList& Items() const { return m_items; }

    // Reads the positions 0 to MaxItems - 1, skipping missing values and repetitions.
    void Load();
    // Writes the list anew (the old group is removed first).
    void Save() const;

    // Puts a text at the top unless it is empty or already in the list; the oldest entry goes when the
    // list is full. True when the list changed.
    bool Add(const QString& text);
    void Clear() { m_items.clear(); }

private:
    QString m_name;
    QStringList m_items;
};
