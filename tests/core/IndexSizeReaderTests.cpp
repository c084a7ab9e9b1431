/*
 * Checks how the size of a locate index is read by running du on a list of folders. Two table
 * tests feed fixed text to the output parser and the failure classifier; the fixture tests run
 * readSpotlightIndexSize with a shell script as du and compare the result code, the bytes, the
 * diagnostics text and the folders asked about. The script appends its folder argument to a log,
 * and that log outlives a single read, so loops remove it before each round. Code 0 means a size
 * was read; 1, 4, 5, 6 and 7 tell the failures apart.
 */
#include "Common/IndexSizeReader.h"

#include "support/ProcessFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The token ends at the first whitespace after it and is multiplied by 1024, so 123456 gives
// 126418944 and " \n\t42 trailing words" gives 43008. A non-zero status or a timeout discards the
// output even when the number in it is well formed.
TEST(IndexSizeReader, ParsesTheFirstTokenOfASuccessfulRunAsKilobytes)
{
    struct Case
    {
        // The row with -1 pairs it with a timeout, for a run that ended without an ordinary exit
        // status.
        int32_t status;
        std::string stdoutText;
        bool timedOut;
        // Empty means the output must be refused, which is different from a valid size of 0.
        std::optional<int64_t> bytes;
    };
    // The upper limit comes from the multiplication: 9007199254740991 * 1024 is 2^63 - 1024 and
    // fits int64_t, while 9007199254740992 * 1024 is 2^63, one past its maximum. One leading sign
    // is accepted, so "+5" and "-0" parse, but "+-5", a bare "+" and a negative result are
    // refused, as is a token with trailing letters.
    const Case cases[] = {
        {0, "123456\t/folder\n", false, 126418944},
        {0, " \n\t42 trailing words", false, 42 * 1024},
        {0, "+5\t/x", false, 5 * 1024},
        {0, "0\t/x", false, 0},
        {0, "-0\t/x", false, 0},
        {0, "9007199254740991\t/x", false, int64_t(9007199254740991) * 1024},
        {0, "9007199254740992\t/x", false, std::nullopt},
        {0, "99999999999999999999\t/x", false, std::nullopt},
        {0, "-5\t/x", false, std::nullopt},
        {0, "+-5\t/x", false, std::nullopt},
        {0, "+\t/x", false, std::nullopt},
        {0, "12kB\t/x", false, std::nullopt},
        {0, "abc\t/x", false, std::nullopt},
        {0, "0x10\t/x", false, std::nullopt},
        {0, "", false, std::nullopt},
        {0, " \n\t", false, std::nullopt},
        {1, "123\t/x\n", false, std::nullopt},
        {0, "123\t/x\n", true, std::nullopt},
        {-1, "123\t/x\n", true, std::nullopt},
    };
    // PrintToString escapes tabs and newlines, so a failing row can be told from its neighbours
    // that differ in whitespace.
    for (const Case &c : cases)
        EXPECT_EQ(parseDuKilobytes(c.status, c.stdoutText, c.timedOut), c.bytes)
            << "status " << c.status << ", stdout " << testing::PrintToString(c.stdoutText) << ", timed out "
            << c.timedOut;
}

// The order is one of priority between texts, not of position in stderr: a timeout gives 7 first,
// then "Operation not permitted" 4, "Permission denied" 5, "No such file or directory" 6, and
// whatever is left 1.
TEST(IndexSizeReader, ClassifiesFailuresByTheFirstMatchingText)
{
    struct Case
    {
        std::string stderrText;
        bool timedOut;
        uint8_t code;
    };
    // The third row names "Permission denied" before "Operation not permitted" and still expects
    // 4; the fourth has "No such file or directory" first and expects 5. The lower-case and
    // upper-case rows expect 1 because matching is case-sensitive.
    const Case cases[] = {
        {"du: cannot read directory '/x': Permission denied\n", true, 7},
        {"", true, 7},
        {"du: cannot read '/x': Permission denied\ndu: '/y': Operation not permitted\n", false, 4},
        {"du: cannot access '/x': No such file or directory\ndu: '/y': Permission denied\n", false, 5},
        {"du: cannot access '/x': No such file or directory\n", false, 6},
        {"du: cannot read '/x': permission denied\n", false, 1},
        {"du: OPERATION NOT PERMITTED\n", false, 1},
        {"du: no such file or directory\n", false, 1},
        {"du: invalid option\n", false, 1},
        {"", false, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(classifyDuFailure(c.stderrText, c.timedOut), c.code) << testing::PrintToString(c.stderrText);
}

// The default lists are compared as ordered vectors, because the read tries folders from first to
// last and stops at the first one that answers.
TEST(IndexSizeReader, DefaultsToTheLocateIndexFolders)
{
    const IndexSizeReaderConfig config;
    EXPECT_EQ(config.duPath, "/usr/bin/du");
#ifndef __APPLE__
    EXPECT_EQ(config.folders, (std::vector<std::string>{"/var/lib/plocate", "/var/lib/mlocate"}));
    EXPECT_EQ(config.databaseNames, (std::vector<std::string>{"plocate.db", "mlocate.db"}));
#endif
    EXPECT_EQ(config.timeoutSeconds, 30.0);
}

// Gives each test its own scratch folder, a du script with a chosen body and a log of the folders
// that script was run on.
class IndexSizeReaderRuns : public ::testing::Test
{
protected:
    // A stand-in du that logs each folder it is asked about and answers per folder.
    IndexSizeReaderConfig configFor(const std::string &body)
    {
        IndexSizeReaderConfig config;
        // The folder is logged before the flag is checked, so a call with a wrong first argument
        // still shows up in the log and then fails with 99. Calling this again replaces the
        // script, which is how the loops below change its answers.
        config.duPath = scratch.script("du", "echo \"$2\" >> '" + calls + "'\n[ \"$1\" = -sk ] || exit 99\n" + body);
        config.folders = {"/index/one", "/index/two"};
        // With no names to look for, no database file is required, so du is asked about /index/one
        // and /index/two although the tests do not create them.
        config.databaseNames = {};
        config.timeoutSeconds = 10;
        config.runOptions.graceSeconds = 0.2;
        return config;
    }
    // A log that does not exist reads as empty, which the tests take as proof that du was not run.
    std::string calledFolders() const { return readWholeFile(calls).value_or(""); }

    // Must stay the first member: the two paths below are made from it, and members are
    // initialised in the order they are declared.
    ScratchFolder scratch;
    const std::string runs = scratch.folder("runs");
    const std::string calls = scratch.file("calls.log");
};

// Shell text for a script body. "$2" is expanded when the script runs, so the message names the
// folder being asked about, and its wording is what leads to code 6.
const char *const missing = "echo \"du: cannot access '$2': No such file or directory\" >&2; exit 1";

TEST_F(IndexSizeReaderRuns, AFolderWithoutAnIndexDatabaseIsMissingAndNotMeasured)
{
    // The locate package's folder with only its cache tag left: no index, not its few kilobytes.
    const std::string tagOnly = scratch.folder("plocate");
    ASSERT_TRUE(writeWholeFile(tagOnly + "/CACHEDIR.TAG", "Signature: 8a477f597d28d172789f06886806bc55\n"));
    // This folder holds the second of the two default names, so one matching database is enough.
    const std::string indexed = scratch.folder("mlocate");
    ASSERT_TRUE(writeWholeFile(indexed + "/mlocate.db", "db"));
    struct Case
    {
        // Names the row in the trace of a failing round.
        const char *name;
        std::vector<std::string> folders;
        uint8_t code;
        // The exact log text expected: one line for each folder du was run on, empty when it was
        // not run.
        std::string measured;
    };
    const Case cases[] = {
        {"only a cache tag", {tagOnly}, 6, ""},
        {"the tag, then a database", {tagOnly, indexed}, 0, indexed + "\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(calls.c_str());
        // Prints 8 for whatever folder it is given, so a measured round gives 8 * 1024 = 8192
        // bytes.
        auto config = configFor("printf '8\\t%s\\n' \"$2\"");
        config.folders = c.folders;
        config.databaseNames = IndexSizeReaderConfig::defaultDatabaseNames();
        const auto reading = readSpotlightIndexSize(config);
        EXPECT_EQ(reading.code, c.code);
        EXPECT_EQ(reading.bytes, c.code == 0 ? 8192 : 0);
        EXPECT_EQ(calledFolders(), c.measured);
        // Compares the beginning alone, because the second row's diagnostics go on with the entry
        // for the folder that was measured.
        EXPECT_TRUE(reading.diagnostics.starts_with(config.duPath + " -sk " + c.folders[0]
                                                    + "\nnot run: no index database (plocate.db, mlocate.db) in "
                                                    + c.folders[0]))
            << reading.diagnostics;
    }
}

// What is checked is what is measured: a link in the folder's place (which du would measure
// as the link, 0 kB) and a file there are no index; the real du runs behind the log.
TEST_F(IndexSizeReaderRuns, APlaceThatIsNotAFolderIsNoIndexAndNotMeasured)
{
    if (::access("/usr/bin/du", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/du";
    const std::string indexed = scratch.folder("mlocate");
    // The file's size sets a floor for the later check: measuring the link itself would come out
    // far below 100000 bytes.
    ASSERT_TRUE(writeWholeFile(indexed + "/mlocate.db", std::string(100000, 'x')));
    const std::string link = scratch.file("linked");
    ASSERT_EQ(::symlink(indexed.c_str(), link.c_str()), 0);
    const std::string file = scratch.file("plocate");
    ASSERT_TRUE(writeWholeFile(file, std::string(100000, 'x')));
    struct Case
    {
        const char *name;
        std::string place;
        std::vector<std::string> databaseNames;
    };
    // The link leads to a folder that does hold mlocate.db, so a check that followed links would
    // accept it. The two file rows show that a plain file is refused with and without database
    // names to look for.
    const Case cases[] = {
        {"a link to an index folder", link, IndexSizeReaderConfig::defaultDatabaseNames()},
        {"a file, any folder counting", file, {}},
        {"a file, database names asked for", file, IndexSizeReaderConfig::defaultDatabaseNames()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(calls.c_str());
        // Passes the arguments on unchanged after the log line is written, so the sizes are real
        // and the calls are still recorded.
        auto config = configFor("exec /usr/bin/du \"$@\"");
        config.databaseNames = c.databaseNames;
        config.folders = {c.place};
        const auto missing = readSpotlightIndexSize(config);
        EXPECT_EQ(missing.code, 6);
        EXPECT_EQ(missing.bytes, 0);
        EXPECT_EQ(calledFolders(), "");
        EXPECT_EQ(missing.diagnostics,
                  config.duPath + " -sk " + c.place + "\nnot run: " + c.place + " is not a folder");

        // The read goes on to the next folder.
        config.folders = {c.place, indexed};
        const auto reading = readSpotlightIndexSize(config);
        EXPECT_EQ(reading.code, 0) << reading.diagnostics;
        EXPECT_GE(reading.bytes, 100000);
        // The log was not removed after the read above, so this single line covers both reads: du
        // was not run on the refused place in either.
        EXPECT_EQ(calledFolders(), indexed + "\n");
    }
}

// The second folder would answer as well; its absence from the log and the diagnostics shows that
// the read stopped.
TEST_F(IndexSizeReaderRuns, FirstFolderThatAnswersEndsTheRead)
{
    const auto config = configFor("printf '123456\\t%s\\n' \"$2\"");
    const auto reading = readSpotlightIndexSize(config);
    EXPECT_EQ(reading.code, 0);
    EXPECT_EQ(reading.bytes, 126418944);
    // The blank line before "stderr" is made of two newlines: the one du printed after the folder
    // and the one that separates the fields.
    EXPECT_EQ(reading.diagnostics,
              config.duPath + " -sk /index/one\nexit=0, timeout=false\nstdout: 123456\t/index/one\n\nstderr: ");
    EXPECT_EQ(calledFolders(), "/index/one\n");
    EXPECT_TRUE(folderEntries(runs).empty());
}

TEST_F(IndexSizeReaderRuns, SecondFolderIsReadWhenTheFirstIsMissing)
{
    // The branch for /index/one exits inside the case, so the printf after it is reached for the
    // second folder and not for the first.
    const auto config =
        configFor(std::string("case \"$2\" in /index/one) ") + missing + ";; esac\nprintf '8\\t%s\\n' \"$2\"");
    const auto reading = readSpotlightIndexSize(config);
    EXPECT_EQ(reading.code, 0);
    EXPECT_EQ(reading.bytes, 8192);
    EXPECT_EQ(calledFolders(), "/index/one\n/index/two\n");
    // Entries are joined by two newlines in the order the folders were tried, and a failed entry
    // is kept even though the read succeeded.
    EXPECT_EQ(reading.diagnostics, config.duPath
                                       + " -sk /index/one\nexit=1, timeout=false\nstdout: \nstderr: du: cannot access "
                                         "'/index/one': No such file or directory\n"
                                       + "\n\n" + config.duPath
                                       + " -sk /index/two\nexit=0, timeout=false\nstdout: 8\t/index/two\n\nstderr: ");
}

// A missing folder does not hide another kind of failure, whichever comes first. Between two other
// failures the later one gives the code, so "not permitted, then denied" is 5 and not 4; 6 needs
// both folders to be missing.
TEST_F(IndexSizeReaderRuns, CodeComesFromTheFoldersThatFailedOtherwiseThanMissing)
{
    const std::string notPermitted = "echo \"du: cannot read directory '$2': Operation not permitted\" >&2; exit 1";
    // Prints a usable total and then fails. The 40 must be dropped, since a du that could not read
    // part of the tree reports too little.
    const std::string denied =
        "printf '40\\t%s\\n' \"$2\"; echo \"du: cannot read directory '$2/x': Permission denied\" >&2; exit 1";
    const std::string garbled = "echo 'du: something odd' >&2; exit 1";
    // Succeeds without printing a size, so there is nothing to parse and no stderr text to
    // recognise, which gives 1.
    const std::string emptySuccess = "exit 0";
    struct Case
    {
        const char *name;
        std::string first;
        std::string second;
        uint8_t code;
    };
    const Case cases[] = {
        {"missing, then not permitted", missing, notPermitted, 4},
        {"both missing", missing, missing, 6},
        {"denied after a total, then missing", denied, missing, 5},
        {"not permitted, then denied", notPermitted, denied, 5},
        {"unrecognised, then missing", garbled, missing, 1},
        {"empty output with success, then missing", emptySuccess, missing, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(calls.c_str());
        const auto config = configFor("case \"$2\" in /index/one) " + c.first + ";; *) " + c.second + ";; esac");
        const auto reading = readSpotlightIndexSize(config);
        EXPECT_EQ(reading.code, c.code);
        EXPECT_EQ(reading.bytes, 0);
        EXPECT_EQ(calledFolders(), "/index/one\n/index/two\n");
        // Searched for instead of compared at a fixed place, because the first entry's length
        // depends on the row's script.
        const auto separator = reading.diagnostics.find("\n\n" + config.duPath + " -sk /index/two\n");
        EXPECT_NE(separator, std::string::npos) << reading.diagnostics;
        EXPECT_TRUE(reading.diagnostics.starts_with(config.duPath + " -sk /index/one\n"));
    }
}

TEST_F(IndexSizeReaderRuns, TimeOutEndsTheReadAtOnce)
{
    // With exec the sleep takes over the shell's process, so the signal that ends the run reaches
    // it directly and no child is left sleeping.
    auto config = configFor("exec sleep 30");
    config.timeoutSeconds = 0.3;
    const auto reading = readSpotlightIndexSize(config);
    EXPECT_EQ(reading.code, 7);
    EXPECT_EQ(reading.bytes, 0);
    EXPECT_EQ(calledFolders(), "/index/one\n");
    // 15 is the number of SIGTERM, reported in the exit field when the run was stopped by it. The
    // second folder has no entry because a timeout ends the whole read.
    EXPECT_EQ(reading.diagnostics, config.duPath + " -sk /index/one\nexit=15, timeout=true\nstdout: \nstderr: ");
}

// When du cannot be run at all the read does not stop early: both folders get an entry and the
// code is the general 1.
TEST_F(IndexSizeReaderRuns, RunnerErrorsBecomeFailedEntriesForEveryFolder)
{
    struct Case
    {
        const char *name;
        bool refuseLease;
    };
    for (const Case c : {Case{"missing du", false}, Case{"lease refused", true}}) {
        SCOPED_TRACE(c.name);
        auto config = configFor("printf '1\\t%s\\n' \"$2\"");
        // The lease call returns an empty function, which counts as a refusal; du itself is in
        // place here, so the empty log shows that the refusal came first.
        if (c.refuseLease)
            config.runOptions.lease = [] { return std::function<void()>(); };
        else
            config.duPath = scratch.file("no-such-du");
        const auto reading = readSpotlightIndexSize(config);
        EXPECT_EQ(reading.code, 1);
        EXPECT_EQ(reading.bytes, 0);
        EXPECT_EQ(calledFolders(), "");
        // These two labels cut the diagnostics into the runner's text for each folder: the first
        // runs from the end of its label to the start of the second.
        const std::string first = config.duPath + " -sk /index/one\n";
        const std::string second = "\n\n" + config.duPath + " -sk /index/two\n";
        ASSERT_TRUE(reading.diagnostics.starts_with(first)) << reading.diagnostics;
        const auto split = reading.diagnostics.find(second);
        ASSERT_NE(split, std::string::npos) << reading.diagnostics;
        // Each entry is the label and the runner's account, on one further line.
        const std::string firstText = reading.diagnostics.substr(first.size(), split - first.size());
        const std::string secondText = reading.diagnostics.substr(split + second.size());
        EXPECT_FALSE(firstText.empty());
        EXPECT_EQ(firstText.find('\n'), std::string::npos);
        // The cause lies outside the folders, so the account must be the same for both and cannot
        // depend on the folder.
        EXPECT_EQ(firstText, secondText);
        EXPECT_TRUE(folderEntries(runs).empty());
    }
}

TEST_F(IndexSizeReaderRuns, RealDuMeasuresAFolder)
{
    if (::access("/usr/bin/du", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/du";
    const auto folder = scratch.folder("measured");
    // The name matters: the default database names are in force here, and a folder without one of
    // them would not be measured.
    ASSERT_TRUE(writeWholeFile(folder + "/plocate.db", std::string(100000, 'x')));
    IndexSizeReaderConfig config;
    // A path that does not exist is still handed to du, whose own failure then appears as exit=1
    // in the first entry.
    config.folders = {scratch.file("absent"), folder};
    const auto reading = readSpotlightIndexSize(config);
    EXPECT_EQ(reading.code, 0) << reading.diagnostics;
    // A lower bound, since du counts disk blocks and their number depends on the file system. The
    // result is a multiple of 1024 because it is computed from kilobytes.
    EXPECT_GE(reading.bytes, 100000);
    EXPECT_EQ(reading.bytes % 1024, 0);
    EXPECT_TRUE(
        reading.diagnostics.starts_with("/usr/bin/du -sk " + scratch.file("absent") + "\nexit=1, timeout=false\n"))
        << reading.diagnostics;
}

} // namespace
