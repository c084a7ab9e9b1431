/*
 * Passes the quit request on to the process runner's stopEveryProcess.
 */
#include "Platform/ChildProcesses.h"

#include "Common/ProcessRunner.h"

namespace ChildProcesses {

void stopForQuit()
{
    stopEveryProcess();
}

} // namespace ChildProcesses
