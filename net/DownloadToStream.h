#pragma once
// One HTTP GET into a memory stream.
//
// Threads: any thread, refresh threads included. The stream and the client are the caller's,
// for this call alone; the libcurl form makes its own client, with one easy handle.

#include "net/DownloadParams.h"
#include "net/HttpClient.h"
#include "net/MemoryStream.h"

namespace nimbora {

// True when the request was sent and the body read (an error page's body, an empty body
// included); the stream then receives the body in one write. False when a handle cannot be
// opened, the send fails, a read fails, or the body is longer than kMaxFeedBytes (declared
// or delivered; net/FeedSize.h); the stream stays untouched. An exception from
// growing a buffer or from the stream passes once every open handle is closed.
bool DownloadToStream(TDownloadParams params, TMemoryStream& stream, IHttpClient& http);

// The same on libcurl with the default transfer limits.
bool DownloadToStream(TDownloadParams params, TMemoryStream& stream);

} // namespace nimbora
