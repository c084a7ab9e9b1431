/*
 * Keeps settings in a map in memory and mirrors them to a JSON file. The constructor loads the
 * file; setters change the map, note the key in m_changed and schedule a write, which reaches
 * save() through synchronize(). There the file is read again under a file lock, the noted keys are
 * laid over it and the whole is written back. m_lock guards the map, the noted keys and the write
 * state; load() runs without it, as it is called only from the constructor.
 */
#include "Platform/UserDefaults.h"

#include "Platform/FileIO.h"
#include "Platform/FileLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>

namespace {
// The member name that marks a JSON object as encoded bytes, since JSON has no type for them.
const QString dataTag = QStringLiteral("$data");

// Turns a value into JSON, recursing into lists and maps. Together with decode() it also settles
// the types the store hands out: an int becomes a 64-bit integer and a QStringList a list of
// variants.
QJsonValue encode(const QVariant &value)
{
    // A null read inside an array or dictionary is written back as null, not as text.
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return QJsonValue(QJsonValue::Null);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QByteArray:
        return QJsonObject{{dataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const auto &element : value.toList())
            array.append(encode(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const auto map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), encode(it.value()));
        return object;
    }
    // Types without a JSON form of their own are stored as their text, so they come back as
    // strings.
    default:
        return QJsonValue(value.toString());
    }
}

QVariant decode(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        // Integers written by setInteger come back as integers.
        const QVariant v = value.toVariant();
        return v.typeId() == QMetaType::LongLong ? v : QVariant(value.toDouble());
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const auto &element : value.toArray())
            list.append(decode(element));
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        // Only an object whose single member is a "$data" text stands for bytes. With a second
        // key, or with a number under "$data", it stays a dictionary.
        if (object.size() == 1 && object.contains(dataTag) && object.value(dataTag).isString())
            return QByteArray::fromBase64(object.value(dataTag).toString().toLatin1());
        QVariantMap map;
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), decode(it.value()));
        return map;
    }
    default:
        return {};
    }
}

// A settings file is a few kilobytes; one far past that is not read.
constexpr qint64 maximumFileBytes = 16 * 1024 * 1024;

// Tells a file that does not exist, which is a normal start, from one that exists but cannot be
// read.
bool isMissing(const PlatformError &error)
{
    return error.domain == QLatin1String(ErrorDomain::cocoa) && error.code == CocoaError::fileReadNoSuchFile;
}
} // namespace

UserDefaults::UserDefaults(QString filePath) : m_path(std::move(filePath))
{
    if (!m_path.isEmpty())
        FileIO::sweepAtomicTemporaries(m_path);
    load();
}

UserDefaults::~UserDefaults()
{
    synchronize();
}

QString UserDefaults::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Corvane/defaults.json");
}

UserDefaults &UserDefaults::standard()
{
    // The static local is built on first use, and C++ makes that safe when several threads call at
    // once.
    static UserDefaults store(standardPath());
    return store;
}

namespace {

// A null setting is no setting: it stays absent and is not written back.
QVariantMap valuesOf(const QJsonObject &root)
{
    QVariantMap values;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (!it.value().isNull())
            values.insert(it.key(), decode(it.value()));
    }
    return values;
}

} // namespace

void UserDefaults::load()
{
    if (m_path.isEmpty())
        return;
    const auto read = FileIO::readAll(m_path, maximumFileBytes);
    // A missing file is a first start, not damage: the store stays empty and nothing is moved
    // aside.
    if (!read && isMissing(read.error()))
        return;
    QJsonParseError error{};
    QJsonDocument doc;
    if (read)
        doc = QJsonDocument::fromJson(read.value(), &error);
    if (read && error.error == QJsonParseError::NoError && doc.isObject()) {
        m_values = valuesOf(doc.object());
        return;
    }
    // Keep the damaged file for the user; the next save starts a fresh one.
    const auto moved =
        FileIO::moveAside(m_path, QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // `moved` has two layers: an error means that the file is still in place, which blocks later
    // saves, while a value may still be empty, and then there is no path to report.
    if (!moved)
        m_damagedInPlace = true;
    else if (*moved)
        m_movedAside = **moved;
}

// Merges this store's changes into the file. The caller must hold m_lock. On an early return
// m_changed is left as it was, so the next write tries the same keys again.
void UserDefaults::save()
{
    if (m_path.isEmpty())
        return;
    if (m_damagedInPlace) {
        // A damaged file that could not be moved aside is never overwritten.
        m_writeError = QStringLiteral("damaged settings file could not be moved aside: ") + m_path;
        return;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath()); // text path: own file
    // Another copy of the program may have written since: its keys stay, this store's own
    // changes go over them.
    const auto lock = FileLock::acquire(FileLock::lockPathFor(m_path));
    if (!lock) {
        m_writeError = lock.error().localizedDescription;
        return;
    }
    QVariantMap values;
    const auto read = FileIO::readAll(m_path, maximumFileBytes);
    if (read) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(read.value(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            m_writeError = QStringLiteral("settings file cannot be read, not overwritten: ") + m_path;
            return;
        }
        values = valuesOf(doc.object());
    } else if (!isMissing(read.error())) {
        m_writeError = read.error().localizedDescription;
        return;
    }
    // If the file holds a=1, b=2 and c=4, and this store has removed a and set b=3, the result is
    // b=3 and c=4. A noted key absent from m_values is one that was removed.
    for (const QString &key : std::as_const(m_changed)) {
        if (m_values.contains(key))
            values.insert(key, m_values.value(key));
        else
            values.remove(key);
    }
    // Taken over before the write, so keys from other processes are visible here even if writing
    // then fails.
    m_values = values;

    QJsonObject root;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        root.insert(it.key(), encode(it.value()));
    if (const auto error = FileIO::writeAtomically(m_path, QJsonDocument(root).toJson(QJsonDocument::Indented))) {
        m_writeError = error->localizedDescription;
        return;
    }
    m_changed.clear();
    m_writeError.clear();
}

QVariant UserDefaults::object(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    return m_values.value(key);
}

bool UserDefaults::contains(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    return m_values.contains(key);
}

void UserDefaults::setInteger(const QString &key, qint64 value)
{
    setObject(key, QVariant::fromValue<qlonglong>(value));
}

void UserDefaults::setBool(const QString &key, bool value)
{
    setObject(key, QVariant(value));
}

void UserDefaults::setData(const QString &key, const QByteArray &value)
{
    setObject(key, QVariant(value));
}

void UserDefaults::setObject(const QString &key, const QVariant &value)
{
    QMutexLocker locker(&m_lock);
    // The round trip through JSON types makes a value read back now look the same as after a
    // restart: an int 5 is already returned as a qlonglong.
    if (!value.isValid())
        m_values.remove(key);
    else
        m_values.insert(key, decode(encode(value)));
    // Removed keys are noted too; otherwise the merge in save() would bring them back from the
    // file.
    m_changed.insert(key);
    scheduleSave();
}

// The caller must hold m_lock. While a write is pending, further changes only join m_changed.
void UserDefaults::scheduleSave()
{
    if (m_path.isEmpty() || m_writeScheduled)
        return;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        // Calls save() directly, because synchronize() would lock the non-recursive m_lock a
        // second time and hang.
        save();
        return;
    }
    // A setter may run on another thread, so the object is moved to the application's thread,
    // where its queued calls are then delivered.
    if (!m_writer) {
        m_writer = std::make_unique<QObject>();
        m_writer->moveToThread(application->thread());
    }
    m_writeScheduled = true;
    // Queued even when already on the application's thread: a direct call would run synchronize()
    // while m_lock is still held.
    QMetaObject::invokeMethod(
        m_writer.get(), [this] { synchronize(); }, Qt::QueuedConnection);
}

void UserDefaults::synchronize()
{
    QMutexLocker locker(&m_lock);
    // Cleared under the lock before saving, so that a later change can schedule a new write
    // whether or not this one succeeds.
    m_writeScheduled = false;
    if (!m_changed.isEmpty())
        save();
}

void UserDefaults::remove(const QString &key)
{
    setObject(key, QVariant());
}

QString UserDefaults::lastWriteError() const
{
    QMutexLocker locker(&m_lock);
    return m_writeError;
}

bool UserDefaults::boolFromValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return value.toLongLong() != 0;
    case QMetaType::Double: {
        const double number = value.toDouble();
        // NaN compares unequal to zero, so without the finite test it would count as true.
        return std::isfinite(number) && number != 0;
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        // The whole text must be an integer: " 7 " is true after trimming, while "0", "7.5" and
        // "on" are false.
        const qlonglong number = text.toLongLong(&ok);
        return ok && number != 0;
    }
    default:
        return false;
    }
}
