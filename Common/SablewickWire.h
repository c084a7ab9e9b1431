#pragma once

// What passes between the application and the privileged daemon Sablewick, in both
// directions (the daemon, the client and the tests' stand-in use these declarations).
//
// Transport: one request frame and one reply frame (Frames.h) per call, over the daemon's
// socket (RootSocket.h):
//   request payload: 1 byte call (`SablewickCall`), 1 byte authorization length (0 or 32),
//                    the authorization bytes, then the request's JSON
//   reply payload:   the reply's JSON
//
// JSON form: compact, members in the order the encoders below write them; a reader accepts
// any order, ignores members it does not know, treats a missing or null optional member as
// absent, and fails the whole message on a missing required member, a wrong JSON type or a
// text that is no UUID (8-4-4-4-12 hexadecimal, either case; written upper-case).
// Decoding failures are described the way the daemon describes them, e.g.
// `keyNotFound("version")`, `typeMismatch("identity.inode")`, `dataCorrupted(...)`.
//
// Texts are UTF-8; a name or path that is not travels as base64 (`TrashDeleteRequest`).
// Pure, except the identity capture (lstat); any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <variant>
#include <vector>

inline constexpr const char *sablewickServiceName = "com.quellmarch.corva.sablewick";
inline constexpr const char *sablewickSocketUnit = "com.quellmarch.corva.sablewick.socket";
inline constexpr const char *sablewickServiceUnit = "com.quellmarch.corva.sablewick.service";
inline constexpr const char *sablewickSocketPath = "/run/corvane/sablewick.sock";
// The polkit action whose administrator right each call carries.
inline constexpr const char *sablewickPolkitAction = "com.quellmarch.corva.manage";

inline constexpr int64_t sablewickRequestVersion = 2;
inline constexpr int64_t sablewickProtocolVersion = 2;
inline constexpr size_t sablewickAuthorizationBytes = 32;
// `UninstallReply::errorCode` of a stopping daemon: it did nothing for the call; the same
// call on a new connection reaches its next start (the client sends it once more).
inline constexpr const char *sablewickStoppingCode = "stopping";

// The other `UninstallReply::errorCode`s: why the daemon refused a call, an entry or a move,
// for the client to tell the user in its own words (the "error" text stays for readers that
// know no code). A reader takes a code it does not know as no code.
namespace SablewickRefusal {
// The whole call (a move's reply, or a deletion's one reply without id).
inline constexpr const char *busy = "busy";                             // a call of this user runs
inline constexpr const char *unreadableRequest = "unreadableRequest";   // the request does not decode
inline constexpr const char *unsupportedVersion = "unsupportedVersion"; // another request version
inline constexpr const char *batchSize = "batchSize";                   // 0 or too many entries
inline constexpr const char *notEntryName = "notEntryName";             // a name that is no plain name
inline constexpr const char *namedTwice = "namedTwice";                 // an entry or id twice
inline constexpr const char *noAuthorization = "noAuthorization";       // no authorization bytes
inline constexpr const char *notAuthorized = "notAuthorized";           // polkit said no
inline constexpr const char *noAccount = "noAccount";                   // no user entry for the caller
inline constexpr const char *noTrash = "noTrash";                       // the user's Trash cannot be opened
// One entry of a deletion.
inline constexpr const char *entryUnreadable = "entryUnreadable"; // its status cannot be read (errorNumber)
inline constexpr const char *entryChanged = "entryChanged";       // not the entry confirmed
inline constexpr const char *otherFileSystem = "otherFileSystem"; // on another file system than the Trash
inline constexpr const char *noRecordFolder = "noRecordFolder";   // the daemon's record folder is missing
inline constexpr const char *cannotRecord = "cannotRecord";       // its staging record cannot be written
inline constexpr const char *cannotSetAside = "cannotSetAside";   // the rename failed (errorNumber)
inline constexpr const char *timeLimit = "timeLimit";             // the call's time ran out
// Set aside, and part of it stays (failurePath, failureCount): a removal failed
// (errorNumber), or a folder inside changed or lies on another file system.
inline constexpr const char *incomplete = "incomplete";
inline constexpr const char *folderChanged = "folderChanged";
// A move.
inline constexpr const char *notApplication = "notApplication";               // not directly in the folder
inline constexpr const char *systemFileSystem = "systemFileSystem";           // no Trash at the system's top
inline constexpr const char *applicationUnreadable = "applicationUnreadable"; // (errorNumber)
inline constexpr const char *applicationChanged = "applicationChanged";       // not the bundle confirmed
inline constexpr const char *differentVolume = "differentVolume";             // another file system than the Trash
inline constexpr const char *infoFile = "infoFile";                           // the info file cannot be written
inline constexpr const char *cannotMove = "cannotMove";                       // the rename failed (errorNumber)
inline constexpr const char *leftInTrash = "leftInTrash";                     // what arrived stays (failurePath)
} // namespace SablewickRefusal

// A failure's path on the wire holds at most this many bytes, so that a batch of 1000
// failed entries stays within one reply frame.
inline constexpr size_t sablewickFailurePathBytes = 256;

// The first byte of a request payload.
enum class SablewickCall : unsigned char { move = 1, deleteTrash = 2 };

// A failure, for `WireResult`.
template <typename E>
struct WireError
{
    E error;
};

template <typename E>
WireError(E) -> WireError<E>;

// A decoded value, or the decoder's account of why there is none.
template <typename T, typename E = std::string>
class WireResult
{
public:
    WireResult(T value) : m_data(std::in_place_index<0>, std::move(value)) { }
    WireResult(WireError<E> failure) : m_data(std::in_place_index<1>, std::move(failure.error)) { }

    bool hasValue() const { return m_data.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    // Callers check hasValue() first.
    const T &value() const { return std::get<0>(m_data); }
    const E &error() const { return std::get<1>(m_data); }
    const T &operator*() const { return value(); }
    const T *operator->() const { return &value(); }

private:
    std::variant<T, E> m_data;
};

// A record's id: a UUID, written as upper-case 8-4-4-4-12 hexadecimal.
struct WireId
{
    std::array<uint8_t, 16> bytes{};

    bool operator==(const WireId &) const = default;

    std::string text() const;
    // Exactly the 8-4-4-4-12 form, in either case; anything else gives nothing.
    static std::optional<WireId> fromText(std::string_view text);
    // A new random (version 4) id.
    static WireId random();
};

// The error of the privileged path; carries no text of its own and never crosses the wire.
struct UninstallPolicyError
{
    enum class Case {
        posix,
        deletionFailed,
        invalidTarget,
        targetChanged,
        invalidTrash,
        differentVolume,
        invalidAuthorization,
        notRoot,
    };

    Case kind = Case::invalidTarget;
    int32_t errorNumber = 0;                 // posix
    std::string reason;                      // deletionFailed
    std::optional<std::string> recoveryPath; // deletionFailed

    static UninstallPolicyError posix(int32_t errorNumber) { return {Case::posix, errorNumber, {}, {}}; }
    static UninstallPolicyError of(Case kind) { return {kind, 0, {}, {}}; }

    bool operator==(const UninstallPolicyError &) const = default;
};

// The identity of one entry as lstat reports it (a link describes itself).
struct UninstallIdentity
{
    int64_t device = 0;
    uint64_t inode = 0;
    int64_t changed = 0;
    int64_t changedNanos = 0;

    bool operator==(const UninstallIdentity &) const = default;

    // The identity a status read (lstat, fstatat without following) describes.
    static UninstallIdentity of(const struct stat &info);
    // lstat of `path` (bytes); fails with `posix` and errno.
    static WireResult<UninstallIdentity, UninstallPolicyError> capture(const std::string &path);
    // As capture; an entry that is no directory (a link to one included) fails with
    // `invalidTarget`.
    static WireResult<UninstallIdentity, UninstallPolicyError> captureDirectory(const std::string &path);
};

struct UninstallRequest
{
    int64_t version = sablewickRequestVersion;
    WireId id;
    // The bundle's path as the file system names it (bytes): "path", else "pathBytes", as a
    // Trash entry's name travels.
    std::string path;
    std::string bundleID;
    UninstallIdentity identity;

    // The name the daemon gives the moved bundle in the Trash: the bundle's name without its
    // last extension, cut to 40 Unicode scalars, "-", the upper-case id, ".app".
    std::string expectedTrashName() const;

    std::string encoded() const;
    static WireResult<UninstallRequest> decode(std::string_view json);
};

struct UninstallReply
{
    std::optional<WireId> id;
    // The moved bundle's place (bytes): "destination", else "destinationBytes", as a Trash
    // entry's name travels.
    std::optional<std::string> destination;
    std::optional<std::string> error;
    // Why the call was refused, for the client to act on ("errorCode", after "error"):
    // `sablewickStoppingCode` or one of `SablewickRefusal`.
    std::optional<std::string> errorCode = std::nullopt;
    // The system error number of the failure, where one caused it ("errorNumber").
    std::optional<int64_t> errorNumber = std::nullopt;
    // Where a deletion stopped (bytes, at most `sablewickFailurePathBytes`): the first
    // failure's path below the Trash's "files" folder, beginning with the entry's name
    // ("failurePath", else "failurePathBytes", as a Trash entry's name travels); and how many
    // failures there were ("failureCount").
    std::optional<std::string> failurePath = std::nullopt;
    std::optional<int64_t> failureCount = std::nullopt;

    bool operator==(const UninstallReply &) const = default;

    // The refusal of a stopping daemon: an "error" text for readers that know no code, and
    // the code. A move's refusal echoes the request's `id` when it could be read; a
    // deletion's is the batch's refusal (no id).
    static UninstallReply stopping(std::optional<WireId> id);
    // A refusal with the stopping code that claims nothing was moved (no destination).
    bool isStopping() const;
    // A deletion's answer that is exactly the stopping refusal of the whole batch.
    static bool isStoppingList(const std::vector<UninstallReply> &replies);

    std::string encoded() const;
    static WireResult<UninstallReply> decode(std::string_view json);
    // A JSON array of replies.
    static std::string encodeList(const std::vector<UninstallReply> &replies);
    static WireResult<std::vector<UninstallReply>> decodeList(std::string_view json);
};

struct TrashDeleteRequest
{
    WireId id;
    // The entry's name as the folder holds it (bytes). Written as "name" when it is UTF-8,
    // else as "nameBytes", the bytes in padded standard base64; a reader takes exactly one of
    // the two, and refuses base64 in any other spelling.
    std::string name;
    UninstallIdentity identity;
};

struct TrashDeleteBatch
{
    int64_t version = sablewickRequestVersion;
    std::vector<TrashDeleteRequest> items;

    std::string encoded() const;
    static WireResult<TrashDeleteBatch> decode(std::string_view json);
};

struct SablewickCapabilities
{
    int64_t protocolVersion = sablewickProtocolVersion;
    std::vector<std::string> operations;
    std::optional<double> idleExitSeconds;

    std::string encoded() const;
    static WireResult<SablewickCapabilities> decode(std::string_view json);

    // {"corvaneCapabilityProbe":1}, 28 bytes, made once.
    static const std::string &probeRequest();
};

namespace SablewickWire {
// `path` cut to at most `maximumBytes` bytes: its first component (cut itself when long) and
// the last bytes that fit, from a component's start where one is among them, with "/…/"
// between; a UTF-8 sequence is never split. Shorter paths pass unchanged.
std::string boundedPath(std::string_view path, size_t maximumBytes = sablewickFailurePathBytes);
// Compact JSON of one identity (used inside the records; exposed for the tests).
std::string encodeIdentity(const UninstallIdentity &identity);
// A request payload: the call, the authorization's length and bytes, the request's JSON.
// The authorization must be empty or `sablewickAuthorizationBytes` long.
std::string requestPayload(SablewickCall call, std::string_view authorization, std::string_view json);
} // namespace SablewickWire
