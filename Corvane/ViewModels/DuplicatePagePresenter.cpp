#include "ViewModels/DuplicatePagePresenter.h"

#include "Foundation/Formatting.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMetaProperty>
#include <QSet>

#include <limits>

namespace {

// Model properties whose changes redraw the page.
constexpr const char *watchedProperties[] = {
    "phase", "phaseMessage", "itemCount", "groupCount", "totalBytes",
    "selectedCount", "selectedBytes", "hasSelection", "isCleaning",
};

DuplicatePage::Phase phaseOf(const QVariant &value)
{
    switch (value.toInt()) {
    case 1:
        return DuplicatePage::Phase::scanning;
    case 2:
        return DuplicatePage::Phase::finished;
    case 3:
        return DuplicatePage::Phase::failed;
    default:
        break;
    }
    return DuplicatePage::Phase::idle;
}

} // namespace

DuplicatePagePresenter::DuplicatePagePresenter(QObject *parent) : QObject(parent)
{
    refresh();
}

void DuplicatePagePresenter::setModel(QObject *model)
{
    if (m_model == model)
        return;
    m_model = model;
    watchModel();
    emit modelChanged();
    refresh();
}

void DuplicatePagePresenter::setSettings(AppSettings *settings)
{
    if (m_settings == settings)
        return;
    QObject::disconnect(m_settingsConnection);
    m_settings = settings;
    if (settings)
        m_settingsConnection = connect(settings, &AppSettings::duplicateRootsChanged, this,
                                       &DuplicatePagePresenter::refresh);
    emit settingsChanged();
    refresh();
}

void DuplicatePagePresenter::watchModel()
{
    for (const auto &connection : std::as_const(m_modelConnections))
        QObject::disconnect(connection);
    m_modelConnections.clear();
    if (!m_model)
        return;
    const QMetaObject *meta = m_model->metaObject();
    const int slot = metaObject()->indexOfMethod("refresh()");
    QSet<int> signalIndexes;
    for (const char *name : watchedProperties) {
        const int index = meta->indexOfProperty(name);
        if (index < 0)
            continue;
        const QMetaProperty property = meta->property(index);
        if (property.hasNotifySignal())
            signalIndexes.insert(property.notifySignalIndex());
    }
    for (const int signal : std::as_const(signalIndexes))
        m_modelConnections << QMetaObject::connect(m_model, signal, this, slot);
    m_modelConnections << connect(m_model, &QObject::destroyed, this, &DuplicatePagePresenter::refresh);
}

void DuplicatePagePresenter::refresh()
{
    using namespace DuplicatePage;
    QObject *model = m_model;
    const auto value = [model](const char *name) { return model ? model->property(name) : QVariant(); };

    const Phase phase = phaseOf(value("phase"));
    const bool hasItems = value("itemCount").toLongLong() > 0;
    m_roots = m_settings ? m_settings->duplicateRoots() : QStringList();
    m_scan = scanRow(phase, m_roots.size());
    m_area = DuplicatePage::resultArea(phase, hasItems);
    m_card = stateCard(phase);
    m_failureText = phase == Phase::failed ? value("phaseMessage").toString() : QString();
    m_groupCount = value("groupCount").toInt();
    const qint64 total = value("totalBytes").toLongLong();
    m_totalBytesText = formatByteCount(total > 0 ? quint64(total) : 0);
    m_bar = selectionBar(value("selectedCount").toLongLong(), value("selectedBytes").toLongLong(), hasItems,
                         value("hasSelection").toBool(), value("isCleaning").toBool());
    emit changed();
}

QString DuplicatePagePresenter::resultArea() const
{
    switch (m_area) {
    case DuplicatePage::ResultArea::groupList:
        return QStringLiteral("groupList");
    case DuplicatePage::ResultArea::failure:
        return QStringLiteral("failure");
    case DuplicatePage::ResultArea::stateCard:
        break;
    }
    return QStringLiteral("stateCard");
}

void DuplicatePagePresenter::addFolders(const QStringList &chosen)
{
    if (m_settings)
        m_settings->setDuplicateRoots(DuplicatePage::addingFolders(m_settings->duplicateRoots(), chosen));
}

void DuplicatePagePresenter::removeFolder(const QString &path)
{
    if (m_settings)
        m_settings->setDuplicateRoots(DuplicatePage::removingFolder(m_settings->duplicateRoots(), path));
}

void DuplicatePagePresenter::startScan()
{
    if (!m_model || !m_settings)
        return;
    QMetaObject::invokeMethod(m_model, "scan", Q_ARG(QStringList, m_settings->duplicateRoots()));
}

QString DuplicatePagePresenter::groupSubtitle(int copyCount, double totalBytes)
{
    // QML hands numbers over as doubles: negative and not-a-number count as zero, and the
    // conversion saturates.
    qint64 bytes = 0;
    if (totalBytes >= 9.2e18)
        bytes = std::numeric_limits<qint64>::max();
    else if (totalBytes > 0)
        bytes = qint64(totalBytes);
    return DuplicatePage::groupSubtitle(copyCount, bytes);
}

QString DuplicatePagePresenter::fileName(const QString &path)
{
    return DuplicatePage::fileName(path);
}

QString DuplicatePagePresenter::folderOf(const QString &path)
{
    return DuplicatePage::folderOf(path);
}

QString DuplicatePagePresenter::elideMiddle(const QString &text, const QString &family, int pixelSize, double width,
                                            int lines)
{
    if (width <= 0 || lines < 1)
        return text;
    QFont font(family);
    font.setPixelSize(qMax(pixelSize, 1));
    const QFontMetricsF metrics(font);
    // Wrapping anywhere loses part of every line but the last; leave room for it.
    const double room = lines == 1 ? width : width * lines * 0.92;
    return metrics.elidedText(text, Qt::ElideMiddle, room);
}

QVariantList DuplicatePagePresenter::snapshot(QAbstractItemModel *model)
{
    QVariantList rows;
    if (!model)
        return rows;
    const QHash<int, QByteArray> roles = model->roleNames();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        QVariantMap map;
        for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
            const QVariant value = model->data(index, it.key());
            if (auto *nested = qobject_cast<QAbstractItemModel *>(value.value<QObject *>()))
                map.insert(QString::fromUtf8(it.value()), snapshot(nested));
            else
                map.insert(QString::fromUtf8(it.value()), value);
        }
        rows << map;
    }
    return rows;
}
