#pragma once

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
    Q_PROPERTY(QString confirmationTitle READ confirmationTitle NOTIFY changed)
    Q_PROPERTY(bool offersConfirm READ offersConfirm NOTIFY changed)

public:
    explicit UninstallerDetailPresenter(QObject *parent = nullptr);

    UninstallerPagePresenter *page() const { return m_page; }
    void setPage(UninstallerPagePresenter *page);
    RecordListModel *leftovers() const;

    QString name() const { return m_published.name; }
    QString path() const { return m_published.path; }
    QString iconPath() const { return m_published.iconPath; }
    QString bundleID() const { return m_published.bundleID; }
    QString identityLine() const { return m_published.identityLine; }
    bool isRunning() const { return m_published.isRunning; }
    // The model's measurement of the chosen app when it is this app and measured, else the
    // size the list had; "计算中…" below one byte.
    qint64 displayedBytes() const { return m_published.displayedBytes; }
    QString sizeText() const { return m_published.sizeText; }
    bool hasLastUse() const { return m_published.hasLastUse; }
    QString lastUseText() const { return m_published.lastUseText; }
    QString useCountText() const { return m_published.useCountText; }
    QString countLine() const { return m_published.countLine; }
    bool showsNoLeftovers() const { return m_published.showsNoLeftovers; }
    bool leftoversEnabled() const { return m_published.leftoversEnabled; }
    bool uninstallEnabled() const { return m_published.uninstallEnabled; }
    bool confirming() const { return m_confirming; }
    QString confirmationMessage() const { return m_published.confirmation.message; }
    QString confirmTitle() const { return m_published.confirmation.confirmTitle; }
    QString confirmationTitle() const { return m_published.confirmation.title; }
    bool offersConfirm() const { return m_published.confirmation.offersConfirm; }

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
    // Everything the sheet reads, worked out from the app it shows and the page's last update.
    struct Published
    {
        QString name;
        QString path;
        QString iconPath;
        QString bundleID;
        QString identityLine;
        bool isRunning = false;
        bool chosenIsShown = false;
        qint64 displayedBytes = 0;
        QString sizeText;
        bool hasLastUse = false;
        QString lastUseText;
        QString useCountText;
        QString countLine;
        bool showsNoLeftovers = false;
        bool leftoversEnabled = false;
        bool uninstallEnabled = false;
        UninstallerPagePresenter::Confirmation confirmation;

        bool operator==(const Published &) const = default;
    };

    void update();

    QPointer<UninstallerPagePresenter> m_page;
    QList<QMetaObject::Connection> m_pageConnections;
    bool m_confirming = false;
    Published m_published;
};
