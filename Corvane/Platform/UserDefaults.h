#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

// A typed key-value store standing in for the user defaults. Each value keeps its type
// (integer, real, Boolean, text, array, dictionary, data) in one JSON file; data values are
// written as {"$data": "<base64>"}. Changes are written back atomically, once per turn of the
// application's event loop: the first change of a turn schedules one write on the
// application's thread and the turn's later changes join it (without a QCoreApplication each
// change is written at once). `synchronize()` and the destructor write what is pending. A file
// that cannot be read or decoded is moved aside (never overwritten) and the store starts empty.
//
// Stores in several processes share the file: a write takes an exclusive lock on
// "<file>.lock", reads the file again, lays the keys this store set or removed since its last
// write over it (other keys come from the file, so they are taken in here too) and replaces
// the file. A file that has become unreadable since loading is not written over.
class UserDefaults
{
public:
    // An empty path gives a store that lives in memory only (tests).
    explicit UserDefaults(QString filePath = {});
    // Writes the pending changes. Destroy a store on the application's thread.
    ~UserDefaults();

    // $XDG_CONFIG_HOME/Corvane/defaults.json
    static QString standardPath();
    static UserDefaults &standard();

    QString filePath() const { return m_path; }

    // Invalid QVariant when the key is missing. Integers come back as qlonglong, reals as
    // double, data as QByteArray, arrays as QVariantList, dictionaries as QVariantMap.
    QVariant object(const QString &key) const;
    bool contains(const QString &key) const;
    // A Boolean read the ordinary way (see `boolFromValue`); false when the key is missing.
    bool boolValue(const QString &key) const { return boolFromValue(object(key)); }
    // A Boolean as itself, a number as non-zero, a text as "YES"/"true" (any case) or a
    // non-zero integer; anything else, or an invalid value, is false.
    static bool boolFromValue(const QVariant &value);

    void setInteger(const QString &key, qint64 value);
    void setBool(const QString &key, bool value);
    void setData(const QString &key, const QByteArray &value);
    // An invalid QVariant removes the key.
    void setObject(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // Writes the changes not written yet, now.
    void synchronize();

    // Where a damaged file was moved on load; empty when none was.
    QString movedAsidePath() const { return m_movedAside; }
    // The last write failure's text; empty after a successful write. A change is written with
    // the next write, so call `synchronize()` first to learn its fate.
    QString lastWriteError() const;

private:
    void load();
    void save();
    void scheduleSave();

    QString m_path;
    QString m_movedAside;
    QString m_writeError;
    bool m_damagedInPlace = false;
    QVariantMap m_values;
    QSet<QString> m_changed; // keys set or removed here and not yet written
    mutable QMutex m_lock;
    // Runs the scheduled write on the application's thread; its pending call dies with it.
    std::unique_ptr<QObject> m_writer;
    bool m_writeScheduled = false;
};
