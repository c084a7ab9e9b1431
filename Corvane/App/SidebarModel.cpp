/*
 * Supplies the sidebar with its rows, badges and scan button state. The rows are a fixed table;
 * what changes comes from the scan, history and clean objects set from outside. Each setter runs
 * reconnect(), which rewires the signals so that changes in scan or history lead to refresh(), and
 * that updates the badges, announces the state and plans the next update of the relative time. The
 * texts are computed whenever they are read, so stateChanged is the cue to read them again.
 */
#include "App/SidebarModel.h"

#include "Models/AppSettings.h"
#include "Services/HistoryPageModel.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

#include <algorithm>
#include <limits>

int historyBadgeCount(const QList<CleanOperation> &operations)
{
    // The count is 64 bits wide; it is capped before the cast so that a huge value cannot wrap to
    // a negative one.
    return int(std::min<qint64>(HistoryPage::historyBadgeCount(operations), std::numeric_limits<int>::max()));
}

QString shortRelativeTime(const QDateTime &date, const QDateTime &now)
{
    // A date later than now, as after a clock change, counts as 0 seconds.
    const qint64 seconds = std::max<qint64>(0, date.secsTo(now));
    const auto text = [](const char *key, qint64 count) {
        return formatText(localizedText(QString::fromUtf8(key)), {count});
    };
    // Each limit belongs to the next larger unit and divisions round down: 3599 seconds read as 59
    // minutes, 3600 as 1 hour.
    if (seconds < 60)
        return text("%lld秒前", seconds);
    if (seconds < 3600)
        return text("%lld分钟前", seconds / 60);
    if (seconds < 86400)
        return text("%lld小时前", seconds / 3600);
    const qint64 days = seconds / 86400;
    if (days < 7)
        return text("%lld天前", days);
    // Whole calendar months between the two local dates.
    const QDate from = date.toLocalTime().date();
    const QDate to = now.toLocalTime().date();
    // From 31 January to 1 March the month numbers differ by 2, but day 1 comes before day 31, so
    // one whole month is counted.
    qint64 months = qint64(to.year() - from.year()) * 12 + (to.month() - from.month());
    if (to.day() < from.day())
        --months;
    // Years are tested before months, since 12 months or more would also pass the month test.
    if (months >= 12)
        return text("%lld年前", months / 12);
    if (months >= 1)
        return text("%lld个月前", months);
    // Reached from 7 days up to the first whole calendar month; 10 days give 1 week.
    return text("%lld周前", days / 7);
}

qint64 msecsUntilRelativeTimeChanges(const QDateTime &date, const QDateTime &now)
{
    const qint64 elapsed = date.msecsTo(now);
    // For a date 500 ms ahead this gives 1500 ms: half a second to reach the date, then the first
    // whole second.
    if (elapsed < 0)
        return -elapsed + 1000; // reads 0 seconds until a whole second has passed
    constexpr qint64 second = 1000;
    constexpr qint64 minute = 60 * second;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    // Time left to the next multiple of the unit. With 90,500 ms elapsed and a unit of one minute,
    // 30,500 ms are past the last multiple, so 29,500 ms remain.
    const auto untilNext = [elapsed](qint64 unit) { return unit - elapsed % unit; };
    if (elapsed < minute)
        return untilNext(second);
    if (elapsed < hour)
        return untilNext(minute);
    if (elapsed < day)
        return untilNext(hour);
    if (elapsed < 7 * day)
        return untilNext(day);
    // Months and years turn with the local calendar date rather than at multiples of 24 hours from
    // the scan, so the wait is capped at an hour to notice them soon after.
    return std::min(hour, untilNext(day));
}

namespace {

const char *const noGroup = "";

} // namespace

SidebarModel::SidebarModel(QObject *parent) : QAbstractListModel(parent)
{
    // The relative last-scan time goes stale on its own; re-read it when its text changes.
    m_relativeTimer.setSingleShot(true);
    // The timer fires once, so the handler has to plan the next change itself.
    connect(&m_relativeTimer, &QTimer::timeout, this, [this] {
        emit stateChanged();
        scheduleRelativeRefresh();
    });
}

const QList<SidebarModel::Row> &SidebarModel::rows()
{
    using S = SidebarSection;
    // The order here is the order of the rows, with those of one group side by side. It differs
    // from the order of the navigator's routes, so a row number must not be taken for a section
    // number; indexOf() and sectionAt() convert.
    static const QList<Row> table = {
        {S::overview, noGroup},      {S::clean, "清理"},           {S::duplicates, "清理"},
        {S::history, "清理"},        {S::mailAttachments, "清理"}, {S::trash, "清理"},
        {S::monitor, "监控"},        {S::uninstaller, "应用程序"}, {S::updates, "应用程序"},
        {S::extensions, "应用程序"}, {S::privacy, "隐私"},         {S::skin, "外观"},
        {S::rules, "工具"},          {S::spotlight, "工具"},       {S::timeMachine, "工具"},
        {S::aiTools, "工具"},        {S::iphoneBackups, "工具"},   {S::menuBarPanel, "托盘"},
    };
    return table;
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is one of the rows, and rows have no children.
    return parent.isValid() ? 0 : int(rows().size());
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = rows().at(index.row());
    switch (role) {
    case SectionRole:
        return rawValue(row.section);
    case TitleRole:
        return title(row.section);
    case SymbolRole:
        return symbolName(row.section);
    case CodeRole:
        return sectionCode(row.section);
    case GroupRole:
        return *row.group ? localizedText(QString::fromUtf8(row.group)) : QString();
    case BadgeRole:
        if (row.section == SidebarSection::clean)
            return m_cleanBadge;
        if (row.section == SidebarSection::history)
            return m_historyBadge;
        // -1 means no badge, both here and in the stored counts.
        return -1;
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarModel::roleNames() const
{
    return {
        {SectionRole, "section"}, {TitleRole, "title"}, {SymbolRole, "symbol"},
        {CodeRole, "code"},       {GroupRole, "group"}, {BadgeRole, "badge"},
    };
}

int SidebarModel::indexOf(const QString &section) const
{
    const auto parsed = fromRawValue<SidebarSection>(section);
    if (!parsed)
        return -1;
    const auto &table = rows();
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (table[i].section == *parsed)
            return int(i);
    }
    return -1;
}

QString SidebarModel::sectionAt(int row) const
{
    return row >= 0 && row < rows().size() ? rawValue(rows().at(row).section) : QString();
}

void SidebarModel::setScanController(ScanController *model)
{
    if (m_scan == model)
        return;
    m_scan = model;
    reconnect();
}

void SidebarModel::setHistoryModel(HistoryModel *model)
{
    if (m_history == model)
        return;
    m_history = model;
    reconnect();
}

void SidebarModel::setCleanController(CleanController *controller)
{
    if (m_clean == controller)
        return;
    m_clean = controller;
    reconnect();
}

void SidebarModel::reconnect()
{
    // Disconnecting by handle drops just the links made here, including those to a model that has
    // since been replaced, and leaves other listeners alone.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    const auto changed = [this] { refresh(); };
    if (ScanController *model = m_scan) {
        m_connections << connect(model, &ScanController::phaseChanged, this, changed)
                      << connect(model, &ScanController::itemCountChanged, this, changed)
                      << connect(model, &ScanController::progressChanged, this, changed)
                      << connect(model, &ScanController::lastScanChanged, this, changed);
    }
    if (HistoryModel *model = m_history) {
        // The badge depends on the operations, so the signals come from the model that lists them,
        // with each kind of change covered.
        QAbstractItemModel *history = model->operationModel();
        m_connections << connect(history, &QAbstractItemModel::modelReset, this, changed)
                      << connect(history, &QAbstractItemModel::layoutChanged, this, changed)
                      << connect(history, &QAbstractItemModel::rowsInserted, this, changed)
                      << connect(history, &QAbstractItemModel::rowsRemoved, this, changed)
                      << connect(history, &QAbstractItemModel::dataChanged, this, changed);
    }
    if (CleanController *clean = m_clean)
        m_connections << connect(clean, &CleanController::lastOperationChanged, this,
                                 &SidebarModel::lastOperationChanged);
    // Sent whichever of the three objects changed, because all the setters end here. The final
    // refresh() brings badges, texts and timer in line with the new objects.
    emit modelsChanged();
    emit lastOperationChanged();
    refresh();
}

bool SidebarModel::scanning() const
{
    return m_scan && m_scan->phase() == ScanController::Scanning;
}

SidebarModel::Status SidebarModel::status() const
{
    if (scanning())
        return Scanning;
    // Scanned therefore implies both a scan controller and a last date, which statusText() and
    // scheduleRelativeRefresh() rely on when they dereference them.
    return m_scan && m_scan->lastScanDate() ? Scanned : NeverScanned;
}

QString SidebarModel::statusText() const
{
    switch (status()) {
    case Scanning:
        return localizedText(QStringLiteral("正在扫描…"));
    case Scanned: {
        // The same clock is used here and in scheduleRelativeRefresh(), so the text and the moment
        // of its next change agree.
        const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
        return formatText(localizedText(QStringLiteral("上次扫描：%@")),
                          {shortRelativeTime(*m_scan->lastScanDate(), now)});
    }
    case NeverScanned:
        break;
    }
    return localizedText(QStringLiteral("尚未扫描"));
}

QString SidebarModel::scanTitle() const
{
    if (scanning())
        return localizedText(QStringLiteral("取消扫描"));
    const bool found = m_scan && !m_scan->items().isEmpty();
    return localizedText(found ? QStringLiteral("重新扫描") : QStringLiteral("开始扫描"));
}

QString SidebarModel::scanSubtitle() const
{
    if (scanning())
        return localizedText(QStringLiteral("正在检查文件"));
    const bool hasRules = m_scan && !m_scan->rules().isEmpty();
    return localizedText(hasRules ? QStringLiteral("检查可清理文件") : QStringLiteral("请先启用扫描规则"));
}

bool SidebarModel::scanEnabled() const
{
    // The one button both starts and cancels, so it stays enabled during a scan even if no rules
    // are left; otherwise the scan could not be cancelled from it.
    return scanning() || (m_scan && !m_scan->rules().isEmpty());
}

bool SidebarModel::hasProgress() const
{
    return m_scan && m_scan->progress().has_value();
}

double SidebarModel::progress() const
{
    if (!hasProgress())
        return 0;
    const ScanProgress &progress = *m_scan->progress();
    // Avoids dividing by zero when a scan has no rules to count.
    if (progress.totalRules < 1)
        return 0;
    // 3 of 12 rules give 0.25; the clamp keeps the value within 0 to 1 if the counts disagree.
    return std::clamp(double(progress.completedRules) / double(progress.totalRules), 0.0, 1.0);
}

void SidebarModel::toggleScan(AppSettings *settings)
{
    if (scanning())
        cancelScan();
    else
        startScan(settings);
}

void SidebarModel::startScan(AppSettings *settings)
{
    // Without settings there is nothing to scan by, so the call does nothing.
    if (m_scan && settings)
        m_scan->startScan(settings->scanSettings());
}

void SidebarModel::cancelScan()
{
    if (m_scan)
        m_scan->cancelScan();
}

void SidebarModel::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    // The text may read differently under the new clock, and the pending timer was computed from
    // the old one, so both are renewed.
    emit stateChanged();
    scheduleRelativeRefresh();
}

void SidebarModel::scheduleRelativeRefresh()
{
    if (status() != Scanned) {
        // No relative time is shown during a scan or before the first one. The refresh() that
        // follows a phase or last-scan change starts the timer again.
        m_relativeTimer.stop();
        return;
    }
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    // A few milliseconds late, so the whole unit has surely passed when the text is read.
    const qint64 delay = msecsUntilRelativeTimeChanges(*m_scan->lastScanDate(), now) + 5;
    // QTimer takes its interval as an int, so the 64-bit delay is capped first. Starting it
    // replaces any wait still pending.
    m_relativeTimer.start(int(std::min<qint64>(delay, std::numeric_limits<int>::max())));
}

void SidebarModel::refresh()
{
    // Badges come first, so a listener to stateChanged already finds the new counts.
    updateBadges();
    emit stateChanged();
    scheduleRelativeRefresh();
}

void SidebarModel::updateBadges()
{
    int clean = -1;
    int history = -1;
    if (m_scan) {
        // Zero stays -1, so an empty result shows no badge.
        if (const int count = int(m_scan->items().size()); count > 0)
            clean = count;
    }
    if (m_history) {
        if (const int count = historyBadgeCount(m_history->operations()); count > 0)
            history = count;
    }
    // Progress signals bring refresh() here often; comparing with the stored count keeps the row
    // from being announced as changed when its number is the same.
    const auto update = [this](int &stored, int value, SidebarSection section) {
        if (stored == value)
            return;
        // Stored before the signal, because a view may call data() for the badge while dataChanged
        // is being delivered.
        stored = value;
        const QModelIndex row = index(indexOf(rawValue(section)));
        emit dataChanged(row, row, {BadgeRole});
    };
    update(m_cleanBadge, clean, SidebarSection::clean);
    update(m_historyBadge, history, SidebarSection::history);
}
