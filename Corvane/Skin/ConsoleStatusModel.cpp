/*
 * Turns raw scan inputs into the texts of a status bar. The setters store a value, work out what
 * its change means and emit the one shared signal, on which QML bindings read the properties
 * again. A changed progress title moves the previous title into the list of finished rules, and a
 * new operation identifier starts a summary that lasts eight seconds. Time advances only through
 * tick(), so both the clock text and the end of a summary wait for it.
 */
#include "Skin/ConsoleStatusModel.h"

#include "Foundation/Localization.h"
#include "Skin/SkinStyle.h"

#include <QJSValue>
#include <QMetaProperty>
#include <QSysInfo>
#include <QUuid>

namespace {
constexpr qsizetype keptRules = 10;

// A field of a record that QML handed over as a map, an object or a gadget.
QVariant field(const QVariant &record, const char *name)
{
    // A script value is unwrapped first, since the tests below look at the type of what it holds.
    QVariant v = record;
    if (v.metaType() == QMetaType::fromType<QJSValue>())
        v = v.value<QJSValue>().toVariant();
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<QVariantMap>())
        return v.toMap().value(QLatin1String(name));
    if (v.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        const QObject *object = v.value<QObject *>();
        return object ? object->property(name) : QVariant();
    }
    if (const QMetaObject *meta = v.metaType().metaObject()) {
        const int index = meta->indexOfProperty(name);
        if (index >= 0)
            return meta->property(index).readOnGadget(v.constData());
    }
    // A missing field or an unsupported type gives an invalid variant, which the callers'
    // toLongLong() and toString() turn into 0 and an empty text.
    return {};
}

// A QJSValue holding null or undefined still sits in a valid variant, so it has to be asked
// itself.
bool isNone(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue js = v.value<QJSValue>();
        return js.isNull() || js.isUndefined();
    }
    if (v.metaType().flags().testFlag(QMetaType::PointerToQObject))
        return v.value<QObject *>() == nullptr;
    return !v.isValid() || v.isNull();
}

QString idText(const QVariant &id)
{
    if (id.metaType() == QMetaType::fromType<QUuid>())
        return id.toUuid().toString(QUuid::WithoutBraces);
    return id.toString();
}
} // namespace

ConsoleStatusModel::ConsoleStatusModel(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentDateTime(); }), m_hostName(QSysInfo::machineHostName())
{
    // The timer is only configured here; setActive(true) starts it. Until then m_tickTime keeps
    // the time of construction or of the last explicit tick().
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ConsoleStatusModel::tick);
    m_tickTime = m_clock();
}

void ConsoleStatusModel::componentComplete()
{
    m_complete = true;
    tick();
}

void ConsoleStatusModel::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    tick();
}

void ConsoleStatusModel::setHostName(const QString &hostName)
{
    if (m_hostName != hostName) {
        m_hostName = hostName;
        emit changed();
    }
}

void ConsoleStatusModel::tick()
{
    m_tickTime = m_clock();
    emit changed();
}

void ConsoleStatusModel::setActive(bool active)
{
    if (active == m_timer.isActive())
        return;
    // The first timeout comes a second after the start, so an immediate tick replaces the time
    // left from before the pause.
    if (active) {
        tick();
        m_timer.start();
    } else {
        m_timer.stop();
    }
    emit changed();
}

void ConsoleStatusModel::setSkin(const QString &skin)
{
    const AppSkin value = appSkinFromStored(skin);
    if (value != m_skin) {
        m_skin = value;
        emit changed();
    }
}

void ConsoleStatusModel::setSection(const QString &section)
{
    const SidebarSection value = fromRawValue<SidebarSection>(section).value_or(SidebarSection::overview);
    if (value != m_section) {
        m_section = value;
        emit changed();
    }
}

void ConsoleStatusModel::setScanning(bool scanning)
{
    if (scanning == m_scanning)
        return;
    m_scanning = scanning;
    // Finished, failed or stopped: the next scan starts its list afresh.
    if (!scanning && m_complete)
        m_completedRules.clear();
    emit changed();
}

void ConsoleStatusModel::setProgress(const QVariant &progress)
{
    std::optional<SkinTexts::ScanProgressView> next;
    if (!isNone(progress)) {
        next = SkinTexts::ScanProgressView{field(progress, "completedRules").toLongLong(),
                                           field(progress, "totalRules").toLongLong(),
                                           field(progress, "currentRuleTitle").toString()};
    }
    // Both titles are taken before m_progress is overwritten. No progress and an empty title count
    // as different here, but titleChanged() records neither.
    const std::optional<QString> oldTitle = m_progress ? std::optional(m_progress->currentRuleTitle) : std::nullopt;
    const std::optional<QString> newTitle = next ? std::optional(next->currentRuleTitle) : std::nullopt;
    m_progressValue = progress;
    m_progress = next;
    if (m_complete && oldTitle != newTitle)
        titleChanged(oldTitle, newTitle);
    // Sent even when the title stayed the same, because the rule counts may have moved.
    emit changed();
}

// A rule counts as finished once its title gives way to another or to none: going from "A" to "B"
// records "A". This needs m_scanning still set, so a title that goes away after setScanning(false)
// is not recorded.
void ConsoleStatusModel::titleChanged(const std::optional<QString> &oldTitle, const std::optional<QString> &newTitle)
{
    if (!m_scanning || !oldTitle || oldTitle->isEmpty())
        return;
    if (newTitle && *newTitle == *oldTitle)
        return;
    m_completedRules << localizedText(*oldTitle);
    while (m_completedRules.size() > keptRules)
        m_completedRules.removeFirst();
}

void ConsoleStatusModel::setLastOperation(const QVariant &operation)
{
    m_lastOperationValue = operation;
    if (isNone(operation)) {
        // The identifier becomes none; nothing is shown for it.
        m_lastOperationId.clear();
        emit changed();
        return;
    }
    // The identifier is stored even during creation, so an operation present from the start is not
    // announced later. An operation without an identifier gives an empty text, equal to the
    // cleared state, and therefore never counts as fresh on its own after none.
    const QString id = idText(field(operation, "id"));
    const bool fresh = id != m_lastOperationId;
    m_lastOperationId = id;
    if (fresh && m_complete)
        recordOperation(operation);
    emit changed();
}

void ConsoleStatusModel::recordOperation(const QVariant &operation)
{
    m_cleanSummary = SkinTexts::operationSummary(field(operation, "bytes").toLongLong(),
                                                 field(operation, "trashedCount").toLongLong(),
                                                 field(operation, "restoredCount").toLongLong());
    // Reads the clock directly, as m_tickTime may lag by up to a second while the timer runs. A
    // clean recorded at 12:00:00 is shown until the first tick at or after 12:00:08.
    m_cleanUntil = m_clock().addSecs(8);
}

QString ConsoleStatusModel::skinGlyph() const
{
    return QString::fromUtf8(styleRecord(m_skin).statusGlyph);
}

QString ConsoleStatusModel::stateWord() const
{
    return QString::fromUtf8(styleRecord(m_skin).stateWord);
}

// A running scan hides the summary without dropping it, so the summary shows again if the scan
// ends before m_cleanUntil.
ConsoleStatusModel::Status ConsoleStatusModel::status() const
{
    if (m_scanning)
        return Scanning;
    if (m_cleanSummary && m_tickTime < m_cleanUntil)
        return Summary;
    return Ready;
}

QString ConsoleStatusModel::statusText() const
{
    switch (status()) {
    case Scanning:
        return SkinTexts::scanStatusText(m_progress);
    case Summary:
        // status() answers Summary only while m_cleanSummary holds a value, so there is one to
        // dereference.
        return *m_cleanSummary;
    case Ready:
        return stateWord();
    }
    return {};
}

QStringList ConsoleStatusModel::logLines() const
{
    QStringList out;
    for (qsizetype i = 0; i < m_completedRules.size(); ++i)
        out << SkinTexts::scanLogLine(int(i + 1), m_completedRules[i]);
    return out;
}

QString ConsoleStatusModel::runningLine() const
{
    if (!m_progress || m_progress->currentRuleTitle.isEmpty())
        return {};
    return SkinTexts::runningRuleLine(m_progress->currentRuleTitle);
}
