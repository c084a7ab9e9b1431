#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// Small reads of the kernel's text files under /proc and /sys (and of fixture trees that stand
// in for them). Pseudo files report a size of 0, so every read goes to the end of the file,
// bounded by a limit. Failures come back empty; nothing here throws or logs.
namespace ProcFiles {

// The whole file, at most `limit` bytes; nullopt when it cannot be opened or read.
std::optional<QByteArray> read(const QByteArray &path, qsizetype limit = 1 << 20);
// The same for `name` below an open directory, without following a final link.
std::optional<QByteArray> readAt(int directory, const char *name, qsizetype limit = 1 << 16);

// The file's first line without surrounding white space.
std::optional<QByteArray> readLine(const QByteArray &path);
// A decimal integer that makes up the whole first line (surrounding white space allowed).
std::optional<qint64> readInteger(const QByteArray &path);

std::optional<quint64> parseUnsigned(QByteArrayView text);
std::optional<qint64> parseSigned(QByteArrayView text);

// Calls visit(line) for each line of text, without its '\n', until visit answers false.
template <typename Visit>
void forEachLine(QByteArrayView text, Visit visit)
{
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        if (!visit(text.sliced(at, end - at)))
            return;
        at = end + 1;
    }
}

// Splits at runs of spaces and tabs.
QList<QByteArrayView> fields(QByteArrayView line);

// The value of a "Key:   123 kB" line (/proc/meminfo), in bytes when it carries "kB".
std::optional<qint64> keyedValue(QByteArrayView text, QByteArrayView key);

bool exists(const QByteArray &path);

// A single path component a kernel listing may hand us: not empty, no '/', not "." or "..".
bool isPlainName(QByteArrayView name);

} // namespace ProcFiles
