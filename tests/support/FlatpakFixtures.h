#pragma once

#include "Platform/Flatpak.h"
#include "support/ProcessFixtures.h"

#include <string>

// Answers of the real `corvane-flatpak` on Debian 12 with libflatpak 1.16.6-1~deb12u1, in the
// world that shared/tools/local-flatpak.sh builds (org.example.Hello "Hello 你好" 2.5.1 from a
// local repository; its branch "beta" beside "stable" with --two-branches), run as the user
// "tester" outside sudo with `pkttyagent --process PID` registered for the helper.
namespace FlatpakAnswers {

// `corvane-flatpak list` as tester, after `local-flatpak.sh --user tester --two-branches`.
extern const char *const listTwoBranchesAndUserCopy;
// `corvane-flatpak running` with `flatpak run --user org.example.Hello` running, and without;
// and with `flatpak run --system org.example.Hello//beta` running beside it. The sandbox's
// /.flatpak-info of the first (/proc/PID/root/.flatpak-info of its `sleep`).
extern const char *const runningHello;
extern const char *const runningNone;
extern const char *const runningBothBranches;
extern const char *const flatpakInfoUserStable;
// `corvane-flatpak uninstall system app/org.example.Hello/x86_64/beta`, exit 0, after the
// password at polkit's questions (app-uninstall, then twice modify-repo).
extern const char *const removed;
// The same, exit 1, with a wrong password, and with the question dismissed (Ctrl-D at
// pkttyagent's "Password:"): both alike.
extern const char *const notAllowed;
// The same again once the ref is gone, exit 1; and for the user installation, which has no beta.
extern const char *const notInstalled;
// `corvane-flatpak uninstall user app/org.corvtest.Hello/x86_64/beta`, exit 1, run as nobody on a
// user installation (FLATPAK_USER_DIR) that root made: GIO's permission-denied, no refusal.
extern const char *const permissionDenied;

// `corvane-flatpak updates` as tester once the repository's stable branch has a new commit
// (AppStream version 2.6.0); and what flatpak 1.16.6 printed then for
// `flatpak remote-ls --system|--user --updates --app --columns=ref,version` (the system
// installation after `flatpak update --appstream --system`, the user's without AppStream data).
extern const char *const updatesStable;
extern const char *const remoteLsSystem;
extern const char *const remoteLsUser;

} // namespace FlatpakAnswers

// A fake corvane-flatpak in a scratch folder: it notes its arguments in helper.log and answers
// `list`, `running`, `updates` and `uninstall` from list.sh (list.json), running.json,
// updates.json and uninstall.sh (a shell
// snippet that prints the answer and exits).
struct FakeFlatpakHelper
{
    ScratchFolder folder;
    Flatpak::Environment environment = Flatpak::Environment::installed();

    explicit FakeFlatpakHelper(const std::string &list = FlatpakAnswers::listTwoBranchesAndUserCopy,
                               const std::string &running = FlatpakAnswers::runningNone,
                               const std::string &uninstall = "echo '" + std::string(FlatpakAnswers::removed) + "'");

    void setList(const std::string &answer) const;
    // The answer to `updates` (by default none waiting).
    void setUpdates(const std::string &answer) const;
    // The shell snippet that answers `list` (by default: list.json).
    void setListSnippet(const std::string &snippet) const;
    // The shell snippet that ends an uninstall.
    void setUninstall(const std::string &snippet) const;
    // A snippet that prints `answer` and exits with `status`.
    static std::string answer(const std::string &answer, int status);
    std::string log() const;
};
