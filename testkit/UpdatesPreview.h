#pragma once

#include "ViewModels/UpdatesModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

// The updates page's model for pictures and QML tests; nothing reaches the network. `state`
// chooses what the model shows:
//   "live"      nothing prepared: a check walks a fixture /Applications (an App Store app and
//               two apps without feeds; no request is made)
//   "initial"   never checked
//   "checking"  a check waiting for its feeds
//   "found"     three updates (one without a download page), two App Store apps, one
//               feed that could not be read and two Flatpak remotes that could not be reached
//   "none"      a check that found nothing
// Only "live" is meant to be checked; the other states show the default folders.
//
//   UpdatesPreview { id: preview; state: "found" }
//   UpdatesView { pageModel: preview.model }
class UpdatesPreview : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString state READ state WRITE setState NOTIFY changed)
    Q_PROPERTY(UpdatesModel *model READ model NOTIFY changed)
    Q_PROPERTY(QString applications READ applications CONSTANT)

public:
    explicit UpdatesPreview(QObject *parent = nullptr);
    ~UpdatesPreview() override;

    QString state() const { return m_state; }
    void setState(const QString &state);
    UpdatesModel *model() const { return m_model; }
    QString applications() const;

signals:
    void changed();

private:
    void rebuild();

    QTemporaryDir m_root; // text path: fixture
    QString m_state = QStringLiteral("initial");
    QPointer<UpdatesModel> m_model;
};
