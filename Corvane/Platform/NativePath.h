#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>

// The one conversion between the bytes the file system names things by and the text the
// program holds them in. Linux names are bytes, mostly but not always UTF-8: valid UTF-8
// decodes as usual, and every byte that is not part of a well-formed sequence becomes the
// lone surrogate U+DC00 + byte (U+DC80…U+DCFF, Python's "surrogateescape"), which `encode`
// turns back into that byte. So encode(decode(bytes)) == bytes for every name, and a path
// taken from a listing reaches the file it names. Qt's own conversions (QFile::encodeName,
// QString::toUtf8, QFile and QDir on a path) are lossy for such names: every path that goes
// to or comes from the file system passes through this pair.
//
// Text that holds escapes is not valid UTF-16 and is never shown as it is: `display` gives
// the form for people, which never goes back into a file operation.
namespace NativePath {

// Bytes to text; an empty result for empty bytes.
QString decode(QByteArrayView bytes);

// Text to bytes: each escape back to its byte, everything else as UTF-8. A lone surrogate
// that no decode produces (U+D800…U+DC7F, U+DD00…U+DFFF) becomes U+FFFD, as Qt writes it.
QByteArray encode(QStringView text);

// True when the text holds an escaped byte.
bool hasEscapes(QStringView text);

// The text shown for a name or path: each escaped byte as "\xNN" (two lower-case hex
// digits), so that names which differ only in such bytes look different and the exact
// bytes can be told; other lone surrogates as U+FFFD. Valid text comes back unchanged.
QString display(QStringView text);

// The file URL of a path's bytes: every byte but an unreserved ASCII character and "/"
// percent-encoded as itself, so a byte that is not UTF-8 is "%E9" where QUrl::fromLocalFile
// would write the UTF-8 of its escape ("%ED%B3%A9"), which names another file. Empty for an
// empty path.
QUrl fileUrl(QStringView path);

// The path a file URL names, its percent-encoded bytes decoded as above (so fileUrl's URLs
// come back as the path they were made of); empty for a URL that is not a local file.
QString localPath(const QUrl &url);

} // namespace NativePath
