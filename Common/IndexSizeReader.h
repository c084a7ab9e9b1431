#pragma once

// Measures the system's file-name index folder with du. The daemon runs it as root;
// the application runs it unprivileged when the daemon is not ready.

#include "ProcessRunner.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct IndexSizeReading
{
    uint8_t code = 6;  // 0 read, 1 failed, 4 not permitted, 5 denied, 6 missing, 7 timed out
    int64_t bytes = 0; // 0 unless code is 0
    std::string diagnostics;
};

struct IndexSizeReaderConfig
{
    std::string duPath = "/usr/bin/du";
    // Each is measured only where it is a folder (a link is not one); anything else in its
    // place counts as missing.
    std::vector<std::string> folders = defaultIndexFolders();
    // A folder holds an index only with one of these files in it; one that holds none counts
    // as missing (a locate package leaves its folder behind with a CACHEDIR.TAG). Empty: any
    // folder that exists counts.
    std::vector<std::string> databaseNames = defaultDatabaseNames();
    double timeoutSeconds = 30.0;
    ProcessRunOptions runOptions; // the daemon passes its lease here

    static std::vector<std::string> defaultIndexFolders();
    static std::vector<std::string> defaultDatabaseNames();
};

IndexSizeReading readSpotlightIndexSize(const IndexSizeReaderConfig &config = {});

std::optional<int64_t> parseDuKilobytes(int32_t status, const std::string &stdoutText, bool timedOut);
uint8_t classifyDuFailure(const std::string &stderrText, bool timedOut);
