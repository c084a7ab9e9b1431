/*
 * Finds the size of the file-name index by running du on the configured folders in order and
 * returning the first size that can be read. Folders that are no folder or hold no database are
 * skipped without running du. Each folder tried adds an entry to the diagnostics, and a failure
 * sets the result code unless it only means "missing". A timeout ends the search at once.
 */
#include "IndexSizeReader.h"

#include <cerrno>
#include <cstdint>

#include <sys/stat.h>

namespace {

// 2^53 kilobytes are 2^63 bytes, one more than int64_t holds; anything below can be multiplied by
// 1024 without overflow.
constexpr int64_t largestKilobytes = int64_t(1) << 53;

// Spelled out so that the result does not depend on the locale.
bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// du prints the size, a tab and the path, so "2048\t/var/lib/plocate" gives "2048". Blank text
// gives an empty token.
std::string firstToken(const std::string &text)
{
    size_t begin = 0;
    while (begin < text.size() && isWhitespace(text[begin]))
        ++begin;
    size_t end = begin;
    while (end < text.size() && !isWhitespace(text[end]))
        ++end;
    return text.substr(begin, end - begin);
}

// A decimal signed 64-bit number with at most one leading sign and nothing else.
std::optional<int64_t> parseInteger(const std::string &token)
{
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    if (i == token.size())
        return std::nullopt;
    // Accumulated as a negative number so that the most negative value fits too.
    int64_t value = 0;
    constexpr int64_t lowest = INT64_MIN;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        // Tests whether value * 10 - digit would fall below the lowest value, without computing
        // it. At -922337203685477580 a further 8 still fits exactly, while a 9 is refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // 9223372036854775808 without a minus sign has no positive counterpart in 64 bits, and
    // negating it would overflow.
    if (value == lowest)
        return std::nullopt;
    return -value;
}

// Whether something other than a folder stands at `folder` (a link included: du measures the
// link itself, not what it points to).
bool isNoFolder(const std::string &folder)
{
    struct stat status
    { };
    // If lstat fails the answer is false, so a missing path is not reported as "not a folder" and
    // goes on to du.
    return ::lstat(folder.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// Whether the folder (not a link) may hold an index: one of the names is there or cannot be
// looked for, or the folder itself cannot be looked at (du says why).
bool mayHoldDatabase(const std::string &folder, const std::vector<std::string> &names)
{
    struct stat folderStatus
    { };
    if (names.empty() || ::lstat(folder.c_str(), &folderStatus) != 0)
        return true;
    for (const std::string &name : names) {
        struct stat status
        { };
        // Only ENOENT and ENOTDIR prove that a name is absent. After an error such as EACCES du
        // still runs, and its message gives the reason.
        if (::lstat((folder + "/" + name).c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR))
            return true;
    }
    return false;
}

std::string databaseList(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

// The order matters: the first folder that yields a size is the one reported.
std::vector<std::string> IndexSizeReaderConfig::defaultIndexFolders()
{
#ifdef __APPLE__
    return {"/System/Volumes/Data/.Spotlight-V100", "/private/var/db/Spotlight-V100"};
#else
    return {"/var/lib/plocate", "/var/lib/mlocate"};
#endif
}

std::vector<std::string> IndexSizeReaderConfig::defaultDatabaseNames()
{
#ifdef __APPLE__
    return {};
#else
    return {"plocate.db", "mlocate.db"};
#endif
}

std::optional<int64_t> parseDuKilobytes(int32_t status, const std::string &stdoutText, bool timedOut)
{
    // With a non-zero status du may still have printed a total, but one that leaves out what it
    // could not read.
    if (status != 0 || timedOut)
        return std::nullopt;
    const std::string token = firstToken(stdoutText);
    if (token.empty())
        return std::nullopt;
    const auto kilobytes = parseInteger(token);
    if (!kilobytes || *kilobytes < 0 || *kilobytes >= largestKilobytes)
        return std::nullopt;
    // du -k counts in units of 1024 bytes, so 2048 becomes 2097152.
    return *kilobytes * 1024;
}

// Tested in order, so if du printed several messages, "not permitted" wins over "denied", and both
// win over "missing". Text matching none of them counts as a plain failure.
uint8_t classifyDuFailure(const std::string &stderrText, bool timedOut)
{
    if (timedOut)
        return 7;
    if (stderrText.find("Operation not permitted") != std::string::npos)
        return 4;
    if (stderrText.find("Permission denied") != std::string::npos)
        return 5;
    if (stderrText.find("No such file or directory") != std::string::npos)
        return 6;
    return 1;
}

IndexSizeReading readSpotlightIndexSize(const IndexSizeReaderConfig &config)
{
    IndexSizeReading reading;
    // Stays 6, missing, when the folder list is empty or every folder is skipped.
    reading.code = 6;
    std::vector<std::string> entries;
    const auto joined = [&entries] {
        std::string text;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i > 0)
                text += "\n\n";
            text += entries[i];
        }
        return text;
    };

    for (const std::string &folder : config.folders) {
        const std::string label = config.duPath + " -sk " + folder;
        if (isNoFolder(folder)) {
            entries.push_back(label + "\nnot run: " + folder + " is not a folder");
            continue;
        }
        if (!mayHoldDatabase(folder, config.databaseNames)) {
            entries.push_back(label + "\nnot run: no index database (" + databaseList(config.databaseNames) + ") in "
                              + folder);
            continue;
        }
        const ProcessRun run = runProcess(config.duPath, {"-sk", folder}, config.timeoutSeconds, config.runOptions);
        if (const auto *error = std::get_if<ProcessRunError>(&run)) {
            entries.push_back(label + "\n" + error->description);
            // du could not be run for this folder; a later folder can still replace the code with
            // 0.
            reading.code = 1;
            continue;
        }
        const auto &result = std::get<ProcessRunResult>(run);
        // Added before the output is judged, so the diagnostics include this run whichever way the
        // loop goes on.
        entries.push_back(processDiagnosticsText(label, result));
        if (const auto bytes = parseDuKilobytes(result.status, result.stdoutText, result.timedOut)) {
            reading.code = 0;
            reading.bytes = *bytes;
            reading.diagnostics = joined();
            return reading;
        }
        const uint8_t code = classifyDuFailure(result.stderrText, result.timedOut);
        // Stops here so that the remaining folders cannot each add another full timeout.
        if (code == 7) {
            reading.code = 7;
            reading.diagnostics = joined();
            return reading;
        }
        // A missing folder does not hide an earlier failure: denied then missing stays 5, while
        // denied then a plain failure becomes 1.
        if (code != 6)
            reading.code = code;
    }
    reading.bytes = 0;
    reading.diagnostics = joined();
    return reading;
}
