/*
 * Keeps the choices made in an unlock sheet and derives from them what the sheet shows.
 * setGroups() records the copies' ids in m_order, toggle() edits m_selected, and selectedIDs()
 * joins the two. input() packs the count, both confirmations and the phrase for the DuplicatePage
 * rules, which steps() and canConfirm() ask. The derived values share the changed() signal, so a
 * setter emits it after storing.
 */
#include "ViewModels/DuplicatePageUnlock.h"

#include <QVariantMap>

ProtectedUnlockSession::ProtectedUnlockSession(QObject *parent) : QObject(parent) { }

void ProtectedUnlockSession::setGroups(const QVariantList &groups)
{
    m_groups = groups;
    // Ids chosen earlier stay in m_selected; selectedIDs() leaves out those no longer in m_order,
    // so they add nothing to the count.
    m_order.clear();
    for (const QVariant &group : groups) {
        const QVariantList copies = group.toMap().value(QStringLiteral("copies")).toList();
        for (const QVariant &copy : copies) {
            const QString id = copy.toMap().value(QStringLiteral("id")).toString();
            if (!id.isEmpty())
                m_order << id;
        }
    }
    emit groupsChanged();
    emit changed();
}

void ProtectedUnlockSession::setKeeperConfirmed(bool value)
{
    if (m_keeperConfirmed == value)
        return;
    m_keeperConfirmed = value;
    emit changed();
}

void ProtectedUnlockSession::setDuplicateConfirmed(bool value)
{
    if (m_duplicateConfirmed == value)
        return;
    m_duplicateConfirmed = value;
    emit changed();
}

void ProtectedUnlockSession::setPhrase(const QString &value)
{
    if (m_phrase == value)
        return;
    m_phrase = value;
    emit changed();
}

QStringList ProtectedUnlockSession::selectedIDs() const
{
    QStringList ids;
    QSet<QString> seen;
    for (const QString &id : m_order) {
        // seen keeps an id listed twice from counting twice: with the order a, b, a and a chosen,
        // the result is just a.
        if (m_selected.contains(id) && !seen.contains(id)) {
            ids << id;
            seen.insert(id);
        }
    }
    return ids;
}

QVariantList ProtectedUnlockSession::steps() const
{
    QVariantList list;
    const DuplicatePage::UnlockInput current = input();
    for (int step = 1; step <= 4; ++step) {
        const DuplicatePage::UnlockStep state = DuplicatePage::unlockStep(step, current);
        list << QVariantMap{{QStringLiteral("done"), state.done},
                            {QStringLiteral("active"), state.active},
                            {QStringLiteral("enabled"), state.controlEnabled}};
    }
    return list;
}

void ProtectedUnlockSession::toggle(const QString &id)
{
    if (m_selected.contains(id)) {
        m_selected.remove(id);
    } else {
        // With unlockLimit copies chosen, a further id is refused without a signal, while the
        // branch above can still remove one.
        if (!m_order.contains(id) || selectedCount() >= DuplicatePage::unlockLimit)
            return;
        m_selected.insert(id);
    }
    emit changed();
}

DuplicatePage::UnlockInput ProtectedUnlockSession::input() const
{
    return {selectedCount(), m_keeperConfirmed, m_duplicateConfirmed, m_phrase};
}
