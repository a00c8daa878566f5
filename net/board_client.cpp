/*
 * Carries one HTTP exchange with a board and turns its outcome into a sBoardAnswer. SendRunToBoard
 * builds the headers and calls BoardTransfer, which drives one easy handle through a multi handle
 * so that stop can be looked at between short waits, while Receive gathers the body under a size
 * limit. A failed transfer comes back with words in why; a completed one goes on to
 * ReadBoardAnswer whatever its HTTP status. The calls block until then.
 */
#include "net/board_client.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "names/name_rule.h"

namespace {

// Why the board was not reached, in the player's words rather than libcurl's.
std::string NotReachedWords(CURLcode result, CURL* e) {
    switch (result) {
    case CURLE_COULDNT_CONNECT: return "the board refused the connection";
    case CURLE_COULDNT_RESOLVE_HOST: return "the board's name was not found";
    case CURLE_OPERATION_TIMEDOUT: {
        // No connection made yet: the connect's own limit ran out.
        curl_off_t connected = 0;
        // The connect time stays 0 until a connection stands, so 0 reports the 3 s connect limit
        // and anything else the 15 s limit on the whole request.
        curl_easy_getinfo(e, CURLINFO_CONNECT_TIME_T, &connected);
        const long limit = connected == 0 ? kBoardConnectTimeoutMs : kBoardRequestTimeoutMs;
        return "no answer in " + std::to_string(limit / 1000) + " s";
    }
    case CURLE_PEER_FAILED_VERIFICATION: return "the board's certificate is not trusted";
    case CURLE_SSL_CONNECT_ERROR: return "the secure connection failed";
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return "the connection broke off";
    default: return PrintableReason(curl_easy_strerror(result));
    }
}

// The longest wait between two looks at stop.
constexpr int kPollMs = 50;

struct sReceived {
    std::string body;
    std::size_t limit = 0;
    bool tooLarge = false;
};

// libcurl aborts when the return differs from the chunk's size, so a chunk that would cross the
// limit is dropped whole, and tooLarge records why.
size_t Receive(char* data, size_t size, size_t count, void* user) {
    auto* received = static_cast<sReceived*>(user);
    const size_t bytes = size * count;
    if (received->body.size() + bytes > received->limit) {
        received->tooLarge = true;
        return 0;  // ends the transfer
    }
    received->body.append(data, bytes);
    return bytes;
}


struct sEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct sMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct sListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

void StartBoardClient() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool BoardTransfer(const std::string& url, const std::vector<std::string>& lines, const std::string* post,
                   std::size_t limit, const std::atomic<bool>& stop, sBoardTransfer& out) {
    StartBoardClient();
    out = sBoardTransfer();
    // Declared before the easy handle, so it is destroyed after it.
    std::unique_ptr<CURLM, sMultiDeleter> multi(curl_multi_init());
    std::unique_ptr<CURL, sEasyDeleter> easy(curl_easy_init());
    if (!multi || !easy) {
        out.why = "libcurl could not start";
        return false;
    }
    std::unique_ptr<curl_slist, sListDeleter> headers;
    for (const std::string& line : lines) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown == nullptr) {
            out.why = "out of memory";
            return false;
        }
        // The grown list holds the old nodes, so ownership is let go first; a plain reset would
        // free nodes still in use. When the append fails, the old list is still owned here and
        // gets freed.
        headers.release();
        headers.reset(grown);
    }
    sReceived received;
    received.limit = limit;
    char error[CURL_ERROR_SIZE] = "";
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back as its 3xx status, so the key and the replay go to the named address
    // alone.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which do not suit a process with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    if (post != nullptr) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so post must outlive the transfer; the
        // explicit size lets the bytes include zeros.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, post->data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->size()));
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, kBoardConnectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, kBoardRequestTimeoutMs);
    // Refuses an answer whose announced length is too big before its body arrives; Receive covers
    // those that announce none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "glowchain");
    // No proxy from the environment: the player named this board.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    // A board whose certificate comes from an authority of one's own, as curl takes it.
    const char* authorities = std::getenv("CURL_CA_BUNDLE");
    if (authorities && *authorities) curl_easy_setopt(e, CURLOPT_CAINFO, authorities);
    if (curl_multi_add_handle(multi.get(), e) != CURLM_OK) {
        out.why = "libcurl could not start";
        return false;
    }
    int running = 1;
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        if (stop) {
            curl_multi_remove_handle(multi.get(), e);
            out.why = "stopped";
            return false;
        }
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == e) {
                result = message->data.result;
                done = true;
            }
        }
        // Nothing is running and no result came: leaving with done false avoids looping forever.
        if (!done && running == 0) break;
        if (!done) curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
    }
    curl_multi_remove_handle(multi.get(), e);
    if (!done) {
        out.why = "libcurl failed";
        return false;
    }
    // Tested before result, because the abort in Receive shows up there as a mere write error.
    if (received.tooLarge) {
        out.why = "its answer is over " + std::to_string(limit) + " bytes";
        return false;
    }
    if (result != CURLE_OK) {
        out.why = NotReachedWords(result, e);
        return false;
    }
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &out.status);
    curl_off_t retryAfter = 0;
    // Gives seconds, or 0 without the header, which ReadBoardAnswer replaces by 60 on a 429.
    curl_easy_getinfo(e, CURLINFO_RETRY_AFTER, &retryAfter);
    out.retryAfterS = static_cast<long>(retryAfter);
    out.body = std::move(received.body);
    return true;
}

sBoardAnswer SendRunToBoard(const std::string& board, const std::string& name, const std::string& key,
                            const std::string& replay, const std::atomic<bool>& stop, const std::string& startToken) {
    sBoardAnswer answer;
    sBoardTransfer t;
    // The empty "Expect:" drops the header libcurl may add to a larger POST, which would hold the
    // body back for a 100 reply.
    std::vector<std::string> headers = {"Content-Type: application/octet-stream", "X-Glowchain-Name: " + NameHeaderValue(name),
                                        "X-Glowchain-Key: " + key, "Expect:"};
    if (!startToken.empty()) headers.push_back("X-Glowchain-Start: " + startToken);
    if (!BoardTransfer(BoardRunsUrl(board), headers, &replay, kBoardReplyLimit, stop, t)) {
        // kind is still kWaits here, so a run that got no answer stays in the queue.
        answer.reason = t.why;
        return answer;
    }
    return ReadBoardAnswer(t.status, t.body, t.retryAfterS);
}
