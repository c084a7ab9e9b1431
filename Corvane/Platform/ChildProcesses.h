#pragma once

// Every helper and tool this application runs goes through the one runner (Common/ProcessRunner).
namespace ChildProcesses {

// On quitting: every running child gets SIGTERM and no new one starts, so the application waits
// for none of them on its way out.
void stopForQuit();

} // namespace ChildProcesses
