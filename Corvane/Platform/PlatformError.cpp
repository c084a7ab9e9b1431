/*
 * Builds the error records that failed file calls turn into. An errno value and the kind of
 * operation select a Cocoa code, the code selects a message template, and the template is filled
 * with the item's name. The plain POSIX record is kept underneath, so the original errno survives
 * the translation. The wrapping methods work on copies and leave the record they are called on
 * unchanged.
 */
#include "Platform/PlatformError.h"

#include "Platform/NativePath.h"
#include "Platform/Paths.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

#include <cerrno>
#include <cstring>

namespace {

QString itemName(const QString &path)
{
    const QString name = Paths::lastComponent(path);
    // The root has no last component, so the whole path is shown in its place.
    return NativePath::display(name.isEmpty() ? path : name);
}

QString describe(int code, const QString &path)
{
    const char *text = nullptr;
    switch (code) {
    case CocoaError::fileNoSuchFile:
        text = "文件“%@”不存在。";
        break;
    case CocoaError::fileReadNoSuchFile:
        text = "无法打开文件“%@”，因为它不存在。";
        break;
    case CocoaError::fileReadNoPermission:
        text = "无法打开文件“%@”，因为你没有查看它的权限。";
        break;
    case CocoaError::fileWriteNoPermission:
        text = "你没有权限修改“%@”。";
        break;
    case CocoaError::fileWriteFileExists:
        text = "已存在名为“%@”的项目。";
        break;
    case CocoaError::fileWriteOutOfSpace:
        text = "磁盘空间不足，无法完成对“%@”的操作。";
        break;
    case CocoaError::fileWriteVolumeReadOnly:
        text = "无法修改“%@”，因为它所在的卷是只读的。";
        break;
    case CocoaError::fileReadUnknown:
        text = "无法读取“%@”。";
        break;
    // Takes codes without a text of their own, fileWriteUnknown among them.
    default:
        text = "无法完成对“%@”的操作。";
        break;
    }
    // The template is localised before the name goes in, so the lookup key stays the constant text
    // with its placeholder.
    return formatText(localizedText(QString::fromUtf8(text)), {itemName(path)});
}

} // namespace

PlatformError::PlatformError(QString domain, qint64 code, QString localizedDescription)
    : domain(std::move(domain)), code(code), localizedDescription(std::move(localizedDescription))
{ }

PlatformError PlatformError::taskCancellation()
{
    return PlatformError(QString::fromLatin1(ErrorDomain::taskCancellation), 1,
                         localizedText(QStringLiteral("操作已取消。")));
}

bool PlatformError::isTaskCancellation() const
{
    // Only the domain is compared; the code and the description play no part.
    return domain == QLatin1String(ErrorDomain::taskCancellation);
}

PlatformError PlatformError::posix(int errorNumber)
{
    const char *text = strerrordesc_np(errorNumber);
    // strerrordesc_np returns null for a number it does not know, so the fallback keeps the number
    // visible. Its text is not translated.
    const QString description = text ? QString::fromUtf8(text) : QStringLiteral("Unknown error %1").arg(errorNumber);
    return PlatformError(QString::fromLatin1(ErrorDomain::posix), errorNumber, description);
}

PlatformError PlatformError::fromErrno(int errorNumber, FileOperation operation, const QString &path)
{
    // Write, move and remove share the write family; only read has codes of its own. EACCES thus
    // gives 257 for a read and 513 for a move.
    const bool reading = operation == FileOperation::read;
    int code = reading ? CocoaError::fileReadUnknown : CocoaError::fileWriteUnknown;
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        code = reading ? CocoaError::fileReadNoPermission : CocoaError::fileWriteNoPermission;
        break;
    case ENOENT:
    // ENOTDIR means that a component above the item is not a folder, so the item cannot exist
    // either.
    case ENOTDIR:
        code = reading ? CocoaError::fileReadNoSuchFile : CocoaError::fileNoSuchFile;
        break;
    case EEXIST:
        code = CocoaError::fileWriteFileExists;
        break;
    case ENOSPC:
    case EDQUOT:
        code = CocoaError::fileWriteOutOfSpace;
        break;
    case EROFS:
        code = CocoaError::fileWriteVolumeReadOnly;
        break;
    default:
        break;
    }
    PlatformError error(QString::fromLatin1(ErrorDomain::cocoa), code, describe(code, path));
    error.filePath = path;
    // The errorNumber parameter is used here, not the global errno, which the calls made for the
    // description may have changed by now.
    error.underlying = std::make_shared<const PlatformError>(posix(errorNumber));
    return error;
}

PlatformError PlatformError::wrapping(PlatformError inner) const
{
    PlatformError out = *this;
    // Replaces any underlying error that the copy had; to keep a longer chain, inner must already
    // carry it.
    out.underlying = std::make_shared<const PlatformError>(std::move(inner));
    return out;
}

PlatformError PlatformError::withDebugDescription(QString text) const
{
    PlatformError out = *this;
    out.debugDescription = std::move(text);
    return out;
}
