#pragma once

#include <QString>

#include <optional>

// What an Xcode archive folder (NAME.xcarchive) says about the application inside it, read
// from its own Info.plist. No state; never fails.
namespace XcodeArchive {

struct Details
{
    QString appName; // never empty
    std::optional<QString> version;
    std::optional<QString> build;
    std::optional<QString> bundleIdentifier;

    bool operator==(const Details &) const = default;

    // The name, then one space and the version when there is a non-empty one.
    QString title() const;
};

// The archive's details; the name falls back to the folder's own name when the property
// list is missing, malformed or names no application. Nothing when no name can be found.
std::optional<Details> read(const QString &archivePath);

// The folder name without its extension, cut before the first white space followed by a
// date ("Foo 2024-01-15 10.30.45.xcarchive" gives "Foo"); nothing when that leaves no text.
std::optional<QString> nameFromArchiveURL(const QString &archivePath);

} // namespace XcodeArchive
