#pragma once

#include "Models/JunkItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One kind of personal trace that other software leaves in the home folder: where its files
// lie, which application owns them, how risky their removal is and what the user is told.
// The texts are the source texts; pages look them up.
struct PrivacyTrace
{
    QString id;    // "privacy.<kind>.<subject>"; found files carry it as their rule id
    QString title; // also the rule title of its files
    QString tag;   // "BROWSER", "DOWNLOAD", "COOKIE", "SITE", "RECENT" or "CHAT"
    QString detail;
    QString consequence;
    Risk risk = Risk::safe;
    std::optional<QString> appName;
    QStringList appBundleIDs;
    // The ids the same application runs under on Linux (executable, desktop entry, flatpak,
    // snap), as RunningApplications names them.
    QStringList linuxAppIDs;
    // "~/"-relative patterns, searched in order: the macOS places, then the Linux ones.
    QStringList patterns;

    bool operator==(const PrivacyTrace &) const = default;

    // Every id the owning application may run under.
    QStringList ownerIDs() const { return appBundleIDs + linuxAppIDs; }

    // The thirteen traces, in page order. Built once; any thread.
    static const QList<PrivacyTrace> &catalog();
    static const PrivacyTrace *find(const QString &id);
};
