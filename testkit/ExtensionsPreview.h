#pragma once

#include "ViewModels/ExtensionsModel.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The extensions page's model over fixture extensions, for pictures and QML tests; no tool
// runs. `state` chooses what the model shows:
//   "live"     nothing prepared: the page lists the fixture itself, switches flip its items
//   "loading"  the first listing running
//   "list"     the fixture extensions listed
//   "failed"   the list after a refused switch, with its note
//   "empty"    the tool listed nothing
//   "missing"  the tool is not installed
//
//   ExtensionsPreview { id: preview; state: "list" }
//   ExtensionsView { pageModel: preview.model; scansOnAppear: false }
class ExtensionsPreview : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString state READ state WRITE setState NOTIFY changed)
    Q_PROPERTY(ExtensionsModel *model READ model NOTIFY changed)
    // "use ID" / "ignore ID" for every switch asked, in order.
    Q_PROPERTY(QStringList switches READ switches NOTIFY changed)

public:
    explicit ExtensionsPreview(QObject *parent = nullptr);
    ~ExtensionsPreview() override;

    QString state() const { return m_state; }
    void setState(const QString &state);
    ExtensionsModel *model() const { return m_model; }
    QStringList switches() const;

    static QList<AppExtension> fixture();

signals:
    void changed();

private:
    struct Tool
    {
        QMutex mutex;
        QList<AppExtension> items;
        QStringList switches;
    };

    void rebuild();

    QString m_state = QStringLiteral("list");
    std::shared_ptr<Tool> m_tool = std::make_shared<Tool>();
    QPointer<ExtensionsModel> m_model;
};
