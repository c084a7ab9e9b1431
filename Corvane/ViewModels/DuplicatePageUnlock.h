#pragma once

#include "ViewModels/DuplicatePageLogic.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The state of one showing of the protected-copy unlock sheet: the copies chosen (at most 20),
// the two confirmations and the typed word. Nothing outlives the sheet: it makes a new
// session each time it opens.
//
// `groups` lists the protected groups as maps {keeper, copies: [{id, path, allocatedSize}]};
// the keeper is never a copy, so it can never be chosen.
class ProtectedUnlockSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantList groups READ groups WRITE setGroups NOTIFY groupsChanged)
    Q_PROPERTY(bool keeperConfirmed READ keeperConfirmed WRITE setKeeperConfirmed NOTIFY changed)
    Q_PROPERTY(bool duplicateConfirmed READ duplicateConfirmed WRITE setDuplicateConfirmed NOTIFY changed)
    Q_PROPERTY(QString phrase READ phrase WRITE setPhrase NOTIFY changed)
    // The chosen copies' ids, in group order then copy order.
    Q_PROPERTY(QStringList selectedIDs READ selectedIDs NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(bool phraseMatches READ phraseMatches NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    // Steps 1 to 4 as maps {done, active, enabled}.
    Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)
    Q_PROPERTY(int limit READ limit CONSTANT)

public:
    explicit ProtectedUnlockSession(QObject *parent = nullptr);

    QVariantList groups() const { return m_groups; }
    void setGroups(const QVariantList &groups);
    bool keeperConfirmed() const { return m_keeperConfirmed; }
    void setKeeperConfirmed(bool value);
    bool duplicateConfirmed() const { return m_duplicateConfirmed; }
    void setDuplicateConfirmed(bool value);
    QString phrase() const { return m_phrase; }
    void setPhrase(const QString &value);

    QStringList selectedIDs() const;
    int selectedCount() const { return int(selectedIDs().size()); }
    bool phraseMatches() const { return DuplicatePage::phraseMatches(m_phrase); }
    bool canConfirm() const { return DuplicatePage::canConfirmUnlock(input()); }
    QVariantList steps() const;
    int limit() const { return DuplicatePage::unlockLimit; }

    // Unchooses a chosen copy; chooses another unless 20 are chosen already.
    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE bool isChosen(const QString &id) const { return m_selected.contains(id); }

signals:
    void groupsChanged();
    void changed();

private:
    DuplicatePage::UnlockInput input() const;

    QVariantList m_groups;
    QStringList m_order; // every listed copy's id, in group order
    QSet<QString> m_selected;
    bool m_keeperConfirmed = false;
    bool m_duplicateConfirmed = false;
    QString m_phrase;
};
