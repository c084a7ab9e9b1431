#pragma once

#include "ViewModels/OncePerTurn.h"
#include "ViewModels/UninstallerPagePresenter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The app detail sheet: one app in full, as it was when the sheet opened (only its size
// follows the model's measurement), with the chosen app's leftovers checklist and an
// uninstall behind its own confirmation. The sheet removes nothing itself: confirming hands
// the uninstall to the page, which runs it only while the app shown is still the chosen one.
class UninstallerDetailPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(UninstallerPagePresenter *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(RecordListModel *leftovers READ leftovers NOTIFY pageChanged)

    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(QString iconPath READ iconPath NOTIFY changed)
    Q_PROPERTY(QString bundleID READ bundleID NOTIFY changed)
    Q_PROPERTY(QString identityLine READ identityLine NOTIFY changed) // id · version
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(bool hasLastUse READ hasLastUse NOTIFY changed)
    Q_PROPERTY(QString lastUseText READ lastUseText NOTIFY changed)
    Q_PROPERTY(QString useCountText READ useCountText NOTIFY changed)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    Q_PROPERTY(bool showsNoLeftovers READ showsNoLeftovers NOTIFY changed)
    Q_PROPERTY(bool leftoversEnabled READ leftoversEnabled NOTIFY changed)
    Q_PROPERTY(bool uninstallEnabled READ uninstallEnabled NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)
    Q_PROPERTY(QString confirmationMessage READ confirmationMessage NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)

public:
    explicit UninstallerDetailPresenter(QObject *parent = nullptr);

    UninstallerPagePresenter *page() const { return m_page; }
    void setPage(UninstallerPagePresenter *page);
    RecordListModel *leftovers() const;

    QString name() const;
    QString path() const;
    QString iconPath() const;
    QString bundleID() const;
    QString identityLine() const;
    bool isRunning() const;
    // The model's measurement of the chosen app when it is this app and measured, else the
    // size the list had; "计算中…" below one byte.
    qint64 displayedBytes() const;
    QString sizeText() const;
    bool hasLastUse() const;
    QString lastUseText() const;
    QString useCountText() const;
    QString countLine() const;
    bool showsNoLeftovers() const;
    bool leftoversEnabled() const;
    bool uninstallEnabled() const;
    bool confirming() const { return m_confirming; }
    QString confirmationMessage() const;
    QString confirmTitle() const;

    // Moves the model's choice to the app shown when another app is chosen.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void toggle(const QString &leftoverID);
    Q_INVOKABLE void requestUninstall();
    Q_INVOKABLE void cancelConfirmation();
    // Closes the confirmation, hands the uninstall to the page and closes the sheet.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void close();

signals:
    void pageChanged();
    void changed();
    void confirmingChanged();

private:
    UninstallerModel *model() const;
    bool chosenIsShown() const;

    QPointer<UninstallerPagePresenter> m_page;
    QList<QMetaObject::Connection> m_pageConnections;
    bool m_confirming = false;
    OncePerTurn m_update;
};
