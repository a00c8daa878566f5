// The board's API and pages: each route a handler on the front's records.
#pragma once

#include <string>
#include <vector>

#include "board/http.h"
#include "board/context.h"
#include "board/store.h"

const std::vector<sHttpRoute>& BoardRoutes();

// Runs the store call; a failure of the store answers 503 and drops the connection.
template <typename F> void WithStore(sHttpResponse& res, F&& f);

void StoreUnavailable(sHttpResponse& res, const std::exception& e);

// The hash of the request's X-Glowchain-Key, "" when there is none or it is no key.
std::string KeyHashOf(const sHttpRequest& req);

template <typename F> void WithStore(sHttpResponse& res, F&& f) {
    try {
        f(*ThreadStore());
    } catch (const std::exception& e) {
        StoreUnavailable(res, e);
    }
}
