#pragma once

#include "Foundation/Saturating.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>
#include <utility>

// The chosen ids of a list of records. Every change answers whether the set changed, so its
// owner signals only real changes. Ids of records that are gone stay chosen until
// `retain` drops them; counts and sums look only at the records given.
class SelectionSet
{
public:
    const QSet<QUuid> &ids() const { return m_ids; }
    bool contains(const QUuid &id) const { return m_ids.contains(id); }
    bool isEmpty() const { return m_ids.isEmpty(); }

    bool assign(QSet<QUuid> ids) { return replace(std::move(ids)); }
    bool select(const QUuid &id)
    {
        if (m_ids.contains(id))
            return false;
        m_ids.insert(id);
        return true;
    }
    bool deselect(const QUuid &id) { return m_ids.remove(id); }
    bool toggle(const QUuid &id)
    {
        if (!m_ids.remove(id))
            m_ids.insert(id);
        return true;
    }
    bool clear() { return replace({}); }

    // Every record given, and only those.
    template <typename Record, typename IdOf>
    bool selectAll(const QList<Record> &records, IdOf idOf)
    {
        QSet<QUuid> all;
        for (const Record &record : records)
            all.insert(idOf(record));
        return replace(std::move(all));
    }

    // Drops the ids of records that are no longer there.
    template <typename Record, typename IdOf>
    bool retain(const QList<Record> &records, IdOf idOf)
    {
        QSet<QUuid> kept;
        for (const Record &record : records) {
            if (m_ids.contains(idOf(record)))
                kept.insert(idOf(record));
        }
        return replace(std::move(kept));
    }

    // The chosen records, in the records' order.
    template <typename Record, typename IdOf>
    QList<Record> chosen(const QList<Record> &records, IdOf idOf) const
    {
        QList<Record> out;
        for (const Record &record : records) {
            if (m_ids.contains(idOf(record)))
                out.append(record);
        }
        return out;
    }

    struct Totals
    {
        int count = 0;
        qint64 bytes = 0; // saturating

        bool operator==(const Totals &) const = default;
    };
    template <typename Record, typename IdOf, typename BytesOf>
    Totals totals(const QList<Record> &records, IdOf idOf, BytesOf bytesOf) const
    {
        Totals sum;
        for (const Record &record : records) {
            if (m_ids.contains(idOf(record))) {
                ++sum.count;
                sum.bytes = saturatingAdd(sum.bytes, bytesOf(record));
            }
        }
        return sum;
    }

private:
    bool replace(QSet<QUuid> ids)
    {
        if (ids == m_ids)
            return false;
        m_ids = std::move(ids);
        return true;
    }

    QSet<QUuid> m_ids;
};

// The one confirmation waiting for the user's answer: an action and the records it acts
// on, fixed when it was requested, so a choice that changes under it never widens it.
template <typename Action, typename Record>
class PendingConfirmation
{
public:
    struct Pending
    {
        Action action;
        QList<Record> records;
    };

    bool isPending() const { return m_pending.has_value(); }
    const std::optional<Pending> &pending() const { return m_pending; }
    const QList<Record> &records() const { return m_pending ? m_pending->records : m_none; }

    // Refused (false) while another is pending, or with nothing to act on.
    bool request(Action action, QList<Record> records)
    {
        if (m_pending || records.isEmpty())
            return false;
        m_pending = Pending{std::move(action), std::move(records)};
        return true;
    }
    // What was pending, now answered; none when nothing was.
    std::optional<Pending> confirm() { return std::exchange(m_pending, std::nullopt); }
    // Forgets the pending one; false when there was none.
    bool cancel() { return std::exchange(m_pending, std::nullopt).has_value(); }

private:
    std::optional<Pending> m_pending;
    QList<Record> m_none;
};
