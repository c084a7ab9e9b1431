/*
 * Asks the index daemon for a size over a local socket and turns whatever happens into either that
 * size or a SpotlightIndexError. readThroughHelper drives the work: it checks availability, calls
 * sendIndrovaRequest and decides on a second attempt from the kind of the error alone.
 * sendIndrovaRequest makes one exchange, sorts its failures by stage and hands a decoded reply to
 * mapHelperReply. No state outlives a call; everything variable comes in through
 * IndrovaClientOptions.
 */
#include "Services/IndrovaClient.h"

#include "Common/Frames.h"
#include "Common/IndrovaWire.h"
#include "Common/RootSocket.h"

#include <algorithm>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using K = SpotlightIndexError::Kind;

const char *const connectionFailedKey =
    "辅助读取连接失败，请在终端运行 systemctl status com.quellmarch.corva.indrova.socket 查看辅助服务的状态。";

// "socket /run/…/indrova.sock: WHAT", then the daemon's installation as the client sees it.
QString socketLine(const IndrovaClientOptions &options, const std::string &what)
{
    return QStringLiteral("socket ") + QString::fromStdString(options.socketPath) + QStringLiteral(": ")
           + QString::fromStdString(what);
}

SpotlightIndexError connectionFailure(const IndrovaClientOptions &options, const std::string &what)
{
    // The diagnostics callback runs only once a failure is being built, so a successful read does
    // not pay for it. Without a callback the text is the socket line and a line break.
    const QString diagnostics =
        socketLine(options, what) + QLatin1Char('\n') + (options.diagnostics ? options.diagnostics() : QString());
    return SpotlightIndexError::make(K::helperConnection, connectionFailedKey, diagnostics);
}

SpotlightIndexError timeoutFailure(const IndrovaClientOptions &options)
{
    return SpotlightIndexError::make(K::timedOut, "读取索引占用超时，请稍后重试。",
                                     socketLine(options,
                                                "no reply within " + std::to_string(options.deadline.count()) + " ms"));
}

// Wording for failures in the send and reply stages. sendIndrovaRequest deals with timedOut before
// it calls this, so that status shares the general text at the end.
const char *frameProblem(FrameStatus status)
{
    switch (status) {
    case FrameStatus::closed:
        return "connection closed";
    case FrameStatus::tooLarge:
        return "frame too large";
    case FrameStatus::ioError:
        return "i/o error";
    case FrameStatus::timedOut:
    case FrameStatus::cancelled:
    case FrameStatus::ok:
        break;
    }
    return "unexpected frame status";
}

bool sleepUnlessCancelled(std::chrono::milliseconds pause, const CancellationToken *cancel)
{
    // The pause is slept in slices of at most 10 ms, so a cancellation is noticed about that soon;
    // 200 ms takes about twenty slices. The token is looked at before the clock, so one set during
    // the last slice still gives false. A null token never cancels.
    const auto end = Clock::now() + pause;
    for (;;) {
        if (cancel && cancel->isCancelled())
            return false;
        const auto now = Clock::now();
        if (now >= end)
            return true;
        std::this_thread::sleep_for(std::min<Clock::duration>(end - now, std::chrono::milliseconds(10)));
    }
}

} // namespace

uint8_t clampedHelperReplyCode(int64_t code)
{
    // The unsigned comparison covers both ends at once: -1 becomes 18446744073709551615, which is
    // above 8, and so gives 9.
    return static_cast<uint64_t>(code) <= 8 ? static_cast<uint8_t>(code) : 9;
}

SpotlightIndexReadResult mapHelperReply(int64_t code, int64_t bytes, const QString &diagnostics)
{
    const uint8_t clamped = clampedHelperReplyCode(code);
    // The original code goes into the diagnostics because 9 no longer tells which value arrived.
    if (clamped == 9)
        return Unexpected{SpotlightIndexError::make(K::operationFailed, "无法读取 locate 索引占用。",
                                                    QStringLiteral("invalid reply code=%1\n").arg(code) + diagnostics)};
    if (clamped != 0 || bytes < 0)
        return Unexpected{SpotlightIndexError::forStatusCode(clamped, diagnostics)};
    return IndexSizeRead{bytes, diagnostics};
}

SpotlightIndexReadResult sendIndrovaRequest(const IndrovaClientOptions &options)
{
    using Stage = RootSocket::ExchangeFailure::Stage;
    const RootSocket::Target target{options.socketPath, options.expectedPeerUid, options.folderIsProtected};
    // The deadline is a fixed point on the steady clock, so the stages share one allowance and
    // changes to the wall clock do not move it.
    const RootSocket::Exchange exchange =
        RootSocket::exchange(target, encodeIndrovaRequest({indrovaProtocolVersion}), Clock::now() + options.deadline);
    if (const auto &failure = exchange.failure) {
        // Tested before the stage, since the shared deadline can run out in any of them. The
        // separate kind timedOut also keeps readThroughHelper from trying again.
        if (failure->status == FrameStatus::timedOut)
            return Unexpected{timeoutFailure(options)};
        switch (failure->stage) {
        case Stage::connect:
            return Unexpected{connectionFailure(options, failure->what)};
        case Stage::send:
            return Unexpected{connectionFailure(options, std::string("send: ") + frameProblem(failure->status))};
        case Stage::reply:
            return Unexpected{connectionFailure(options, std::string("reply: ") + frameProblem(failure->status))};
        }
    }
    const auto reply = decodeIndrovaReply(exchange.reply);
    // An undecodable reply counts as a connection failure, which makes it eligible for the second
    // attempt.
    if (!reply)
        return Unexpected{
            connectionFailure(options, "reply invalid: " + std::to_string(exchange.reply.size()) + " bytes")};
    return mapHelperReply(reply->code, reply->bytes, QString::fromUtf8(reply->diagnostics));
}

SpotlightIndexReadResult readThroughHelper(const CancellationToken *cancel, const IndrovaClientOptions &options)
{
    const auto readyOrFailure = [&]() -> std::optional<SpotlightIndexError> {
        // With no availability callback the daemon counts as unavailable, so nothing is sent.
        const IndrovaAvailability state =
            options.availability ? options.availability() : IndrovaAvailability(IndrovaAvailability::unavailable);
        if (state == IndrovaAvailability::ready)
            return std::nullopt;
        return options.availabilityFailure
                   ? options.availabilityFailure(state)
                   : SpotlightIndexError::make(K::helperUnavailable, "辅助读取不可用，请重新构建并安装完整的 Corvane。",
                                               std::nullopt);
    };
    if (auto failure = readyOrFailure())
        return Unexpected{*failure};
    SpotlightIndexReadResult first = sendIndrovaRequest(options);
    // Only the kind helperConnection leads to another attempt; a size or any other error is
    // returned as it is.
    if (first || first.error().kind != K::helperConnection)
        return first;
    // A cancelled pause returns the first failure, not an error of its own.
    if (!sleepUnlessCancelled(options.retryPause, cancel))
        return first;
    if (auto failure = readyOrFailure())
        return Unexpected{*failure};
    return sendIndrovaRequest(options);
}
