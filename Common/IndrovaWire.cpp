/*
 * Converts the request and reply structs to payload bytes and back, storing no length, so a
 * decoder must be handed exactly one whole payload.
 */
#include "IndrovaWire.h"

#include "Frames.h"

std::string encodeIndrovaRequest(const IndrovaReadRequest &request)
{
    std::string out;
    appendBigEndian(out, static_cast<uint64_t>(request.version), 8);
    return out;
}

std::optional<IndrovaReadRequest> decodeIndrovaRequest(std::string_view payload)
{
    // Trailing bytes are refused too; the version's value is not checked here.
    if (payload.size() != 8)
        return std::nullopt;
    return IndrovaReadRequest{static_cast<int64_t>(readBigEndian(payload, 8))};
}

std::string encodeIndrovaReply(const IndrovaReadReply &reply)
{
    std::string out;
    out.reserve(16 + reply.diagnostics.size());
    // The casts keep the bits, so -1 travels as eight 0xFF bytes and decodes to -1.
    appendBigEndian(out, static_cast<uint64_t>(reply.code), 8);
    appendBigEndian(out, static_cast<uint64_t>(reply.bytes), 8);
    out += reply.diagnostics;
    return out;
}

std::optional<IndrovaReadReply> decodeIndrovaReply(std::string_view payload)
{
    // Exactly 16 bytes is valid: substr(16) then yields empty diagnostics.
    if (payload.size() < 16)
        return std::nullopt;
    IndrovaReadReply reply;
    reply.code = static_cast<int64_t>(readBigEndian(payload, 8));
    reply.bytes = static_cast<int64_t>(readBigEndian(payload.substr(8), 8));
    reply.diagnostics = std::string(payload.substr(16));
    return reply;
}
