/*
 * Keeps a newest-first, repetition-free list of at most MaxItems texts in memory and mirrors it to
 * the list's QSettings group. Load replaces the list from storage, Add and Clear change it, and
 * Save writes it back.
 */
#include "searchhistory.h"

#include <QSettings>

namespace {

QString itemKey(int position)
{
    return QStringLiteral("Item_") + QString::number(position);
}

} // namespace

void SearchHistory::Load()
{
    m_items.clear();
    QSettings store(QStringLiteral("Norvik Soft"), QStringLiteral("KOR"));
    store.beginGroup(m_name);
    for (int i = 0; i < MaxItems; ++i) {
        const QVariant value = store.value(itemKey(i));
        if (!value.isValid())
            continue;
        const QString text = value.toString();
        if (!m_items.contains(text))
            m_items.append(text);
    }
    store.endGroup();
}

void SearchHistory::Save() const
{
    QSettings store(QStringLiteral("Norvik Soft"), QStringLiteral("KOR"));
    // Without this, items beyond a shorter list would remain, such as Item_5 after a Clear, and
    // would come back on the next Load.
    store.remove(m_name);
    store.beginGroup(m_name);
    for (int i = 0; i < m_items.size(); ++i)
        store.setValue(itemKey(i), m_items[i]);
    store.endGroup();
    store.sync();
}

bool SearchHistory::Add(const QString& text)
{
    if (text.isEmpty() || m_items.contains(text))
        return false;
    m_items.prepend(text);
    while (m_items.size() > MaxItems)
        m_items.removeLast();
    return true;
}
