#include "Services/DuplicateComparison.h"

#include <algorithm>
#include <iterator>

namespace {

using DuplicateScanner::Digest;
using DuplicateScanner::DigestHash;
using DuplicateScanner::Digests;
using DuplicateScanner::FileEntry;

// Size groups of two or more, in the order of their first file.
std::vector<std::vector<qsizetype>> sizeGroups(const QList<FileEntry> &files)
{
    std::vector<std::vector<qsizetype>> groups;
    std::unordered_map<qint64, std::size_t> groupOf;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const auto [it, inserted] = groupOf.try_emplace(files[i].size, groups.size());
        if (inserted)
            groups.emplace_back();
        groups[it->second].push_back(i);
    }
    std::erase_if(groups, [](const std::vector<qsizetype> &group) { return group.size() < 2; });
    return groups;
}

// Lists of indices with equal digests, in the order of their first member; only lists
// of two or more.
std::vector<std::vector<qsizetype>> splitByDigest(const std::vector<qsizetype> &members,
                                                  const std::vector<std::optional<Digest>> &digestOf)
{
    std::vector<std::vector<qsizetype>> lists;
    std::unordered_map<Digest, std::size_t, DigestHash> listOf;
    for (const qsizetype member : members) {
        const std::optional<Digest> &digest = digestOf[std::size_t(member)];
        if (!digest)
            continue; // unreadable: takes no further part
        const auto [it, inserted] = listOf.try_emplace(*digest, lists.size());
        if (inserted)
            lists.emplace_back();
        lists[it->second].push_back(member);
    }
    std::erase_if(lists, [](const std::vector<qsizetype> &list) { return list.size() < 2; });
    return lists;
}

// Files with equal prefix digests, grouped, per size group.
std::vector<std::vector<qsizetype>> prefixCandidates(const QList<FileEntry> &files, const Digests &digests)
{
    std::vector<std::vector<qsizetype>> candidates;
    for (const auto &group : sizeGroups(files)) {
        auto lists = splitByDigest(group, digests.prefix);
        std::move(lists.begin(), lists.end(), std::back_inserter(candidates));
    }
    return candidates;
}

} // namespace

namespace DuplicateScanner {

QList<QList<FileEntry>> groupBySize(const QList<FileEntry> &entries)
{
    QList<QList<FileEntry>> groups;
    std::unordered_map<qint64, qsizetype> groupOf;
    for (const FileEntry &entry : entries) {
        const auto [it, inserted] = groupOf.try_emplace(entry.size, groups.size());
        if (inserted)
            groups.emplace_back();
        groups[it->second].append(entry);
    }
    return groups;
}

bool digestPassByPass(const QList<FileEntry> &files, Digests &digests, const ScanHooks &hooks)
{
    digests.resize(std::size_t(files.size()));
    std::vector<qsizetype> jobs;
    for (const auto &group : sizeGroups(files))
        jobs.insert(jobs.end(), group.begin(), group.end());
    std::vector<std::optional<Digest>> results;
    if (!digestInOrder(files, jobs, prefixLength, results, hooks))
        return false;
    for (std::size_t k = 0; k < jobs.size(); ++k)
        digests.prefix[std::size_t(jobs[k])] = results[k];

    jobs.clear();
    for (const auto &candidate : prefixCandidates(files, digests)) {
        for (const qsizetype member : candidate) {
            if (files[member].size > prefixLength)
                jobs.push_back(member);
            else
                digests.whole[std::size_t(member)] = digests.prefix[std::size_t(member)];
        }
    }
    if (!digestInOrder(files, jobs, -1, results, hooks))
        return false;
    for (std::size_t k = 0; k < jobs.size(); ++k)
        digests.whole[std::size_t(jobs[k])] = results[k];
    return true;
}

QList<DuplicateSet> buildSets(const QList<FileEntry> &files, const Digests &digests)
{
    QList<DuplicateSet> sets;
    for (const auto &candidate : prefixCandidates(files, digests)) {
        for (const auto &list : splitByDigest(candidate, digests.whole)) {
            DuplicateSet set;
            set.reserve(qsizetype(list.size()));
            for (const qsizetype member : list)
                set.append(files[member]);
            // Oldest first; equal dates keep the walk's order.
            std::stable_sort(set.begin(), set.end(), keeperOrder);
            sets.append(std::move(set));
        }
    }
    return sets;
}

Pipeline::Pipeline(const QList<FileEntry> &files, const ScanHooks &hooks, int threads)
    : m_files(files), m_hooks(hooks), m_pool(threads)
{ }

void Pipeline::collected(const FileEntry &entry)
{
    const qsizetype index = m_files.size() - 1;
    if (m_digests.prefix.size() <= std::size_t(index)) { // grown in steps, cut to the count by finish()
        const std::size_t count = std::max<std::size_t>(std::size_t(m_files.capacity()), 2 * std::size_t(index) + 1);
        m_digests.resize(count);
        m_refs.resize(count);
    }
    auto &group = m_bySize[entry.size];
    group.push_back(index);
    if (entry.size <= prefixLength)
        return; // read whole at once, once every file is in (finish())
    if (group.size() == 2)
        submitPrefix(group.front());
    if (group.size() >= 2)
        submitPrefix(index);
}

const FileRef &Pipeline::ref(qsizetype index)
{
    FileRef &file = m_refs[std::size_t(index)];
    if (file.path.isEmpty())
        file = FileRef::of(m_files[index]);
    return file;
}

void Pipeline::submitShortFiles()
{
    // A file no longer than the prefix is read whole by its first read, so a few of one size
    // are read side by side: equal contents are hashed once and a file no other equals not
    // at all. More of one size than are read side by side get a digest each, as they came.
    std::vector<HashPool::Job> jobs;
    for (const auto &[size, group] : m_bySize) {
        if (size > prefixLength || group.size() < 2)
            continue;
        if (group.size() > LockstepReader::maximumFiles) {
            for (const qsizetype index : group)
                submitPrefix(index);
            continue;
        }
        HashPool::Job job;
        job.together = group;
        for (const qsizetype member : group)
            job.togetherFiles.push_back(ref(member));
        job.complete = true;
        jobs.push_back(std::move(job));
    }
    m_pool.submit(jobs);
}

void Pipeline::pump()
{
    flushPrefixes();
    if (m_pool.hasDone()) {
        m_pool.takeDone(m_done);
        for (const auto &done : m_done) {
            const bool shortFile = m_files[done.index].size <= prefixLength;
            if (done.whole) {
                m_digests.whole[std::size_t(done.index)] = done.digest;
                if (shortFile) // its prefix is all of it
                    m_digests.prefix[std::size_t(done.index)] = done.digest;
            } else {
                prefixDone(done.index, done.digest);
            }
            // The hashing thread let go of its copy before handing the digest over.
            if (done.whole || shortFile || !done.digest)
                m_refs[std::size_t(done.index)] = FileRef(); // read no more
        }
    }
    // After the digests: every piece of a job taken in is counted by now.
    for (quint64 reads = m_pool.takeReads(); reads > 0; --reads) {
        if (m_hooks.heartbeat)
            m_hooks.heartbeat();
    }
}

bool Pipeline::finish()
{
    m_allCollected = true;
    submitShortFiles();
    flushPrefixes();
    m_digests.resize(std::size_t(m_files.size()));
    std::vector<qint64> ready;
    for (const auto &[size, due] : m_prefixesDue) {
        if (due == 0)
            ready.push_back(size);
    }
    for (const qint64 size : ready)
        sizeDone(size);
    for (;;) {
        pump();
        if (m_hooks.cancelled()) {
            m_pool.stop();
            return false;
        }
        if (m_pool.outstanding() == 0)
            break;
        m_pool.waitForDone(std::chrono::milliseconds(5));
    }
    m_pool.stop();
    return true;
}

void Pipeline::submitPrefix(qsizetype index)
{
    ++m_prefixesDue[m_files[index].size];
    HashPool::Job job;
    job.index = index;
    job.file = ref(index);
    job.limit = prefixLength;
    // A file longer than the prefix is compared whole before it counts as equal to another,
    // so its prefix only has to tell different beginnings apart: the quick hash will do.
    // A shorter one's prefix digest is its whole digest.
    job.quick = m_files[index].size > prefixLength;
    m_pendingPrefixes.push_back(std::move(job));
    // Gathered into batches: a file at a time would turn the pool's lock once per small file.
    if (m_pendingPrefixes.size() >= 64)
        flushPrefixes();
}

void Pipeline::flushPrefixes()
{
    m_pool.submit(m_pendingPrefixes);
}

void Pipeline::prefixDone(qsizetype index, const std::optional<Digest> &digest)
{
    const qint64 size = m_files[index].size;
    m_digests.prefix[std::size_t(index)] = digest;
    if (digest) {
        auto &lists = m_byPrefix[size];
        const auto same =
            std::find_if(lists.begin(), lists.end(), [&](const auto &list) { return list.first == *digest; });
        if (same != lists.end())
            same->second.push_back(index);
        else
            lists.push_back({*digest, {index}});
    }
    if (--m_prefixesDue[size] == 0 && m_allCollected)
        sizeDone(size);
}

void Pipeline::sizeDone(qint64 size)
{
    const auto found = m_byPrefix.find(size);
    if (found == m_byPrefix.end())
        return;
    std::vector<HashPool::Job> jobs;
    for (auto &[digest, members] : found->second) {
        if (members.size() < 2) {
            for (const qsizetype member : members)
                m_refs[std::size_t(member)] = FileRef(); // read no more
            continue;
        }
        // A file no longer than the prefix was read whole already.
        if (size <= prefixLength) {
            for (const qsizetype member : members)
                m_digests.whole[std::size_t(member)] = m_digests.prefix[std::size_t(member)];
            continue;
        }
        // In walk order, so that a split list reads the same files together on every run.
        std::sort(members.begin(), members.end());
        const std::size_t chunk = LockstepReader::maximumFiles;
        for (std::size_t from = 0; from < members.size(); from += chunk) {
            HashPool::Job job;
            job.together.assign(members.begin() + std::ptrdiff_t(from),
                                members.begin() + std::ptrdiff_t(std::min(members.size(), from + chunk)));
            for (const qsizetype member : job.together)
                job.togetherFiles.push_back(ref(member));
            job.complete = members.size() <= chunk;
            jobs.push_back(std::move(job));
        }
    }
    m_pool.submit(jobs); // under one turn of the pool's lock
    m_byPrefix.erase(found);
}

} // namespace DuplicateScanner
