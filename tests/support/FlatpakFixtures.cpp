/*
 * Holds canned helper answers and a shell script that plays the helper with them. The constructor
 * writes answers and snippets as files in the scratch folder, then a script that picks one by its
 * first argument, and points the environment at that script. The files are read at each run, so a
 * setter called later changes the next answer without rebuilding the script. Each run also appends
 * its arguments to a log that log() reads back.
 */
#include "support/FlatpakFixtures.h"

namespace FlatpakAnswers {

// The same id three times: stable for the user, then beta and stable for the system. Both stable
// entries end in the same commit folder, so id, branch and commit together do not tell them apart;
// the installation does.
const char *const listTwoBranchesAndUserCopy =
    R"j({"apps":[{"arch":"x86_64","branch":"stable","bytes":2502656,"deploy":"/home/tester/.local/share/flatpak/app/org.example.Hello/x86_64/stable/ada28f5256c5ee2237d66fcf7cc9e6afb6ece8a1b86ad361ef7a9d6107f6ed5b","id":"org.example.Hello","installation":"user","name":"Hello 你好","version":"2.5.1"},)j"
    R"j({"arch":"x86_64","branch":"beta","bytes":2502656,"deploy":"/var/lib/flatpak/app/org.example.Hello/x86_64/beta/a70f079cf0545801e9d4899d6d1d247bf410cb69cf37e45e48b9857c209d9ab8","id":"org.example.Hello","installation":"system","name":"Hello 你好","version":"2.5.1"},)j"
    R"j({"arch":"x86_64","branch":"stable","bytes":2502656,"deploy":"/var/lib/flatpak/app/org.example.Hello/x86_64/stable/ada28f5256c5ee2237d66fcf7cc9e6afb6ece8a1b86ad361ef7a9d6107f6ed5b","id":"org.example.Hello","installation":"system","name":"Hello 你好","version":"2.5.1"}],"unreadable":[]})j";
const char *const runningHello =
    R"j({"running":[{"arch":"x86_64","branch":"stable","id":"org.example.Hello","installation":"user"}]})j";
const char *const runningBothBranches =
    R"j({"running":[{"arch":"x86_64","branch":"stable","id":"org.example.Hello","installation":"user"},)j"
    R"j({"arch":"x86_64","branch":"beta","id":"org.example.Hello","installation":"system"}]})j";
const char *const runningNone = R"j({"running":[]})j";
const char *const removed = R"j({"removed":true})j";
// The outer code 4 and its domain are the same as in permissionDenied. Apart from the message
// texts, only the nested operation separates the two: g-dbus code 9 here, g-io code 14 there.
const char *const notAllowed =
    R"j({"error":{"code":4,"domain":"flatpak-error-quark","message":"Aborted due to failure (Flatpak system operation Uninstall not allowed for user)","operation":{"code":9,"domain":"g-dbus-error-quark","message":"Flatpak system operation Uninstall not allowed for user"}}})j";
const char *const notInstalled =
    R"j({"error":{"code":1,"domain":"flatpak-error-quark","message":"org.example.Hello/x86_64/beta not installed"}})j";
const char *const permissionDenied =
    R"j({"error":{"code":4,"domain":"flatpak-error-quark","message":"Aborted due to failure (Permission denied)","operation":{"code":14,"domain":"g-io-error-quark","message":"Permission denied"}}})j";

// The commit here differs from that of the stable entries in listTwoBranchesAndUserCopy, so the
// two answers cannot be matched by commit.
const char *const flatpakInfoUserStable = R"i([Application]
name=org.example.Hello
runtime=runtime/org.example.Platform/x86_64/1

[Instance]
instance-id=2523549697
instance-path=/home/tester/.var/app/org.example.Hello
app-path=/home/tester/.local/share/flatpak/app/org.example.Hello/x86_64/stable/6e30350148edc008baa62bbd041d1765051b312796b31e33382e32d3f95d8c7e/files
app-commit=6e30350148edc008baa62bbd041d1765051b312796b31e33382e32d3f95d8c7e
runtime-path=/var/lib/flatpak/runtime/org.example.Platform/x86_64/1/1f61873553d892675a9d3537010438747e356ad6d2859f760e763706c8d2f32c/files
runtime-commit=1f61873553d892675a9d3537010438747e356ad6d2859f760e763706c8d2f32c
branch=stable
arch=x86_64
flatpak-version=1.16.6
session-bus-proxy=true
system-bus-proxy=true
extra-args=--usb-list=;--usb-list=;
)i";

const char *const updatesStable =
    R"j({"unreadable":[],"updates":[{"arch":"x86_64","branch":"stable","id":"org.example.Hello","installation":"user"},{"arch":"x86_64","branch":"stable","id":"org.example.Hello","installation":"system"}]})j";
// A tab separates ref and version; the user's answer below has neither tab nor version.
const char *const remoteLsSystem = "app/org.example.Hello/x86_64/stable\t2.6.0\n";
const char *const remoteLsUser = "app/org.example.Hello/x86_64/stable\n";

} // namespace FlatpakAnswers

FakeFlatpakHelper::FakeFlatpakHelper(const std::string &list, const std::string &running, const std::string &uninstall)
{
    writeWholeFile(folder.file("list.json"), list + "\n");
    setListSnippet("cat '" + folder.file("list.json") + "'");
    setUpdates(R"j({"unreadable":[],"updates":[]})j");
    writeWholeFile(folder.file("running.json"), running + "\n");
    setUninstall(uninstall);
    const std::string log = folder.file("helper.log");
    // Each argument is logged with a bar after it and each call ends its line, so "uninstall user
    // REF" becomes "uninstall|user|REF|". The snippets are sourced with a dot: they see the same
    // arguments, and an exit in them ends the helper itself with that status. An unknown command
    // exits with 2.
    environment.helperPath =
        folder.script("corvane-flatpak",
                      "printf '%s|' \"$@\" >> '" + log + "'\necho >> '" + log + "'\ncase \"$1\" in\n  list) . '"
                          + folder.file("list.sh") + "' ;;\n  running) cat '" + folder.file("running.json")
                          + "' ;;\n  updates) cat '" + folder.file("updates.json") + "' ;;\n  uninstall) . '"
                          + folder.file("uninstall.sh") + "' ;;\n  *) exit 2 ;;\nesac\n");
    environment.listTimeoutSeconds = 20;
    environment.uninstallTimeoutSeconds = 20;
}

// Takes effect only while list.sh still prints list.json; once setListSnippet has put in a snippet
// that ignores that file, the answer written here goes unread.
void FakeFlatpakHelper::setList(const std::string &answer) const
{
    writeWholeFile(folder.file("list.json"), answer + "\n");
}

void FakeFlatpakHelper::setUpdates(const std::string &answer) const
{
    writeWholeFile(folder.file("updates.json"), answer + "\n");
}

void FakeFlatpakHelper::setListSnippet(const std::string &snippet) const
{
    writeWholeFile(folder.file("list.sh"), snippet + "\n");
}

void FakeFlatpakHelper::setUninstall(const std::string &snippet) const
{
    writeWholeFile(folder.file("uninstall.sh"), snippet + "\n");
}

// The answer is placed in single quotes for the shell, so it must not contain one itself.
std::string FakeFlatpakHelper::answer(const std::string &answer, int status)
{
    return "echo '" + answer + "'; exit " + std::to_string(status);
}

// The script creates the log at its first run; a read that yields no value gives an empty string.
std::string FakeFlatpakHelper::log() const
{
    return readWholeFile(folder.file("helper.log")).value_or("");
}
