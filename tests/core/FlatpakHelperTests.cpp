#include "Platform/Flatpak.h"

#include "support/PrivateDBus.h"
#include "support/ProcessFixtures.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

// flatpak's CLI (1.16.6 here) builds a tiny repository: a runtime of one file and an app in two
// branches whose AppStream name holds a tab and a line break, installed per user into the
// scratch folder (FLATPAK_USER_DIR), where no polkit question arises.
class FlatpakHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        flatpak = QStandardPaths::findExecutable(QStringLiteral("flatpak")).toStdString();
        if (flatpak.empty())
            GTEST_SKIP() << "flatpak is not installed";
        ASSERT_TRUE(dir.isValid());
        const std::string root = dir.path().toStdString();
        const std::string script = R"sh(set -e
cd "$1"
mkdir -p rt/usr
echo runtime > rt/usr/README
printf '[Runtime]\nname=org.corvtest.Platform\nruntime=org.corvtest.Platform/x86_64/1\nsdk=org.corvtest.Platform/x86_64/1\n' > rt/metadata
"$FLATPAK" build-export --runtime --files=usr repo rt 1 >/dev/null
"$FLATPAK" build-update-repo repo >/dev/null
"$FLATPAK" --user remote-add --no-gpg-verify local "file://$1/repo"
"$FLATPAK" --user install -y --noninteractive local org.corvtest.Platform//1 >/dev/null
for branch in stable beta; do
  rm -rf app
  "$FLATPAK" build-init app org.corvtest.Hello org.corvtest.Platform org.corvtest.Platform 1
  mkdir -p app/files/bin app/files/share/app-info/xmls
  printf '#!/bin/sh\nexec sleep 1000\n' > app/files/bin/hello
  chmod 755 app/files/bin/hello
  printf '<?xml version="1.0"?>\n<components version="0.8" origin="local"><component type="desktop"><id>org.corvtest.Hello</id><name>Hello&#9;system&#9;1.0 GB&#10;org.other.App</name><releases><release version="2.5.1" timestamp="1700000000"/></releases></component></components>\n' | gzip > app/files/share/app-info/xmls/org.corvtest.Hello.xml.gz
  "$FLATPAK" build-finish app --command=hello >/dev/null
  "$FLATPAK" build-export repo app "$branch" >/dev/null
done
"$FLATPAK" build-update-repo repo >/dev/null
"$FLATPAK" --user install -y --noninteractive local org.corvtest.Hello//stable org.corvtest.Hello//beta >/dev/null
)sh";
        const std::string scriptFile = root + "/make-installation.sh";
        ASSERT_TRUE(writeWholeFile(scriptFile, script));
        const std::string command = "sh '" + scriptFile + "' '" + root + "' > '" + root + "/make.log' 2>&1";
        tool.emplace("FLATPAK", flatpak);
        user.emplace("FLATPAK_USER_DIR", root + "/user");
        // Before it installs an app for a user other than root, flatpak asks the system bus
        // for the user's parental controls, and without a system bus it fails ("Could not
        // connect: No such file or directory"). A bus of the test's own, with no accounts
        // service on it, is a machine without parental controls.
        if (::geteuid() != 0 && qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS")
            && !QFileInfo::exists(QStringLiteral("/var/run/dbus/system_bus_socket"))) {
            systemBus = std::make_unique<PrivateDBus>();
            ASSERT_FALSE(systemBus->address().isEmpty()) << "dbus-daemon did not start";
            systemBusAddress.emplace("DBUS_SYSTEM_BUS_ADDRESS", systemBus->address().toStdString());
        }
        system.emplace("FLATPAK_SYSTEM_DIR", root + "/system");
        ASSERT_EQ(std::system(command.c_str()), 0)
            << "the scratch installation could not be made: " << readWholeFile(root + "/make.log").value_or("");
        environment = Flatpak::Environment::installed();
        environment.helperPath = CORVANE_FLATPAK_HELPER;
    }

    std::string flatpak;
    QTemporaryDir dir;
    std::optional<ScopedEnvironmentVariable> tool;
    std::optional<ScopedEnvironmentVariable> user;
    std::optional<ScopedEnvironmentVariable> system;
    std::unique_ptr<PrivateDBus> systemBus;
    std::optional<ScopedEnvironmentVariable> systemBusAddress;
    Flatpak::Environment environment;
};

TEST_F(FlatpakHelperTest, ListsEachRefTypedAndRemovesTheChosenOne)
{
    const auto listed = Flatpak::listApps(environment);
    ASSERT_TRUE(listed.hasValue()) << listed.error().debugDescription.value_or("").toStdString();
    ASSERT_EQ(listed->size(), 2);
    QStringList branches;
    for (const Flatpak::App &app : *listed) {
        EXPECT_EQ(app.id, "org.corvtest.Hello");
        EXPECT_EQ(app.arch, "x86_64");
        EXPECT_EQ(app.installation, Flatpak::Installation::user);
        EXPECT_EQ(app.name, "Hello system 1.0 GB org.other.App") << "one app, its name on one line";
        EXPECT_EQ(app.version, "2.5.1");
        EXPECT_GT(app.bytes, 0);
        branches << app.branch;
    }
    branches.sort();
    EXPECT_EQ(branches, (QStringList{"beta", "stable"}));
    EXPECT_TRUE(Flatpak::runningApps(environment).value().isEmpty());

    Flatpak::App beta = listed->at(0).branch == "beta" ? listed->at(0) : listed->at(1);
    const Flatpak::RemovalResult removed = Flatpak::uninstall(environment, beta);
    EXPECT_EQ(removed.outcome, Flatpak::Removal::removed)
        << (removed.error ? removed.error->debugDescription.value_or("").toStdString() : "");
    EXPECT_FALSE(Flatpak::isInstalled(environment, {beta.id, beta.installation, beta.arch, beta.branch}).value());
    EXPECT_TRUE(Flatpak::isInstalled(environment, {beta.id, beta.installation, {}, {}}).value())
        << "the stable branch stays";

    const Flatpak::RemovalResult again = Flatpak::uninstall(environment, beta);
    EXPECT_EQ(again.outcome, Flatpak::Removal::notInstalled);
    ASSERT_TRUE(again.error);
    EXPECT_EQ(again.error->localizedDescription, "org.corvtest.Hello/x86_64/beta not installed");
}

} // namespace
