/*
 * Translates between the Qt types of this interface and the plain C++ types of TreeRemoval, which
 * does the removal. Both removeEntry overloads encode the name and path, convert the options with
 * plainOptions, run the walk and turn its outcome back with fromPlain; they differ only in passing
 * on the status the caller has seen.
 */
#include "Platform/TreeRemover.h"

#include "Common/TreeRemoval.h"
#include "Platform/NativePath.h"

namespace TreeRemover {

namespace {

// The result borrows from `options`: its callbacks hold the token's pointer and a reference to
// `removed`. It must not outlive them, which holds here because both callers use it within a
// single call.
TreeRemoval::Options plainOptions(const Options &options)
{
    TreeRemoval::Options plain;
    plain.continueOnError = options.continueOnError;
    if (options.cancel) {
        const CancellationToken *cancel = options.cancel;
        plain.cancelled = [cancel] { return cancel->isCancelled(); };
    }
    if (options.removed)
        plain.removed = [&removed = options.removed](int64_t count) { removed(static_cast<qint64>(count)); };
    return plain;
}

Result fromPlain(TreeRemoval::Result plain)
{
    Result result;
    result.removedCount = static_cast<qint64>(plain.removedCount);
    result.failureCount = static_cast<qint64>(plain.failureCount);
    if (const std::optional<TreeRemoval::Failure> &failure = plain.firstFailure) {
        // Kinds other than changed and cancelled are reported as failed.
        Failure::Kind kind = Failure::Kind::failed;
        if (failure->kind == TreeRemoval::Failure::Kind::changed)
            kind = Failure::Kind::changed;
        else if (failure->kind == TreeRemoval::Failure::Kind::cancelled)
            kind = Failure::Kind::cancelled;
        result.firstFailure =
            Failure{kind, failure->error, NativePath::decode(QByteArray::fromStdString(failure->path))};
    }
    return result;
}

} // namespace

Result removeEntry(int parentFd, const QByteArray &name, const QString &path, const Options &options)
{
    return fromPlain(TreeRemoval::removeEntry(parentFd, name.toStdString(), NativePath::encode(path).toStdString(),
                                              plainOptions(options)));
}

Result removeEntry(int parentFd, const QByteArray &name, const struct stat &seen, const QString &path,
                   const Options &options)
{
    return fromPlain(TreeRemoval::removeEntry(parentFd, name.toStdString(), seen,
                                              NativePath::encode(path).toStdString(), plainOptions(options)));
}

} // namespace TreeRemover
