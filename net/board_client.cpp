#include "net/board_client.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

constexpr int kPollMs = 50;

struct sReceived {
    std::string body;
    bool tooLarge = false;
};

size_t Receive(char* data, size_t size, size_t count, void* user) {
    auto* received = static_cast<sReceived*>(user);
    const size_t bytes = size * count;
    if (received->body.size() + bytes > kBoardReplyLimit) {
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

sBoardAnswer PostRun(const std::string& board, const std::string& name, const std::string& key,
                     const std::string& replay, const std::atomic<bool>& stop) {
    StartBoardClient();
    sBoardAnswer answer;
    std::unique_ptr<CURLM, sMultiDeleter> multi(curl_multi_init());
    std::unique_ptr<CURL, sEasyDeleter> easy(curl_easy_init());
    if (!multi || !easy) {
        answer.reason = "libcurl could not start";
        return answer;
    }
    std::unique_ptr<curl_slist, sListDeleter> headers;
    for (const std::string& line :
         {std::string("Content-Type: application/octet-stream"), "X-Glowchain-Name: " + name,
          "X-Glowchain-Key: " + key, std::string("Expect:")}) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown == nullptr) {
            answer.reason = "out of memory";
            return answer;
        }
        headers.release();
        headers.reset(grown);
    }
    sReceived received;
    char error[CURL_ERROR_SIZE] = "";
    const std::string url = BoardRunsUrl(board);
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, replay.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(replay.size()));
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, kBoardConnectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, kBoardRequestTimeoutMs);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kBoardReplyLimit));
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
        answer.reason = "libcurl could not start";
        return answer;
    }
    int running = 1;
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        if (stop) {
            curl_multi_remove_handle(multi.get(), e);
            answer.reason = "stopped";
            return answer;
        }
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == e) {
                result = message->data.result;
                done = true;
            }
        }
        if (!done && running == 0) break;
        if (!done) curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
    }
    curl_multi_remove_handle(multi.get(), e);
    if (!done) {
        answer.reason = "libcurl failed";
        return answer;
    }
    if (received.tooLarge) {
        answer.reason = "its answer is over " + std::to_string(kBoardReplyLimit) + " bytes";
        return answer;
    }
    if (result != CURLE_OK) {
        answer.reason = PrintableReason(error[0] != '\0' ? error : curl_easy_strerror(result));
        return answer;
    }
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t retryAfter = 0;
    curl_easy_getinfo(e, CURLINFO_RETRY_AFTER, &retryAfter);
    return ReadBoardAnswer(status, received.body, static_cast<long>(retryAfter));
}
