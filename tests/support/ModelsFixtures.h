#pragma once

#include "Models/JunkItem.h"

#include <QByteArray>
#include <QString>

// Builders for junk items and fake installed applications.
namespace ModelsFixtures {

// An item with a fresh id; everything not given is neutral (no dates, no optional texts).
JunkItem item(const QString &path, JunkCategory category = JunkCategory::cache, qint64 size = 0,
              const QString &ruleID = QStringLiteral("rule.test"),
              const QString &ruleTitle = QStringLiteral("测试规则"));

// Writes <folder>/<name>.app/Contents/Info.plist (XML) naming `bundleIdentifier` and returns
// the bundle's path.
QString writeAppBundle(const QString &folder, const QString &name, const QString &bundleIdentifier);

// A binary property list: {CFBundleIdentifier: "com.example.Binary", CFBundleVersion: "42",
// LSMinimumSystemVersion: 10, Flag: true, Arr: [1.5, "x"]}.
QByteArray binaryInfoPlist();

// Writes a file (creating its folders) and returns its path.
QString writeFile(const QString &path, const QByteArray &content = {});

} // namespace ModelsFixtures
