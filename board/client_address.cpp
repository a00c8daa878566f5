/*
 * Turns address text into one canonical form, so that limits and proxy comparisons can work on
 * plain string equality. NormalAddress is the base: AddressKey widens its result to a network for
 * IPv6, and ForwardedClient compares its results while walking the proxy chain. Text that does not
 * parse becomes "" throughout, and callers test for that.
 */
#include "board/client_address.h"

#include <arpa/inet.h>

#include <cstring>

std::string NormalAddress(const std::string& address) {
    std::string text = address;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    // Brackets, as around an IPv6 host, are not part of what inet_pton accepts.
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    char out[INET6_ADDRSTRLEN] = {};
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : "";
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return "";
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        // The last four of the sixteen bytes hold the IPv4 address, already in network order.
        std::memcpy(&v4, v6.s6_addr + 12, 4);
        return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : "";
    }
    return inet_ntop(AF_INET6, &v6, out, sizeof out) ? out : "";
}

std::string AddressKey(const std::string& address) {
    const std::string normal = NormalAddress(address);
    in6_addr v6{};
    // IPv4 text does not parse as IPv6, so it leaves here unchanged.
    if (normal.empty() || inet_pton(AF_INET6, normal.c_str(), &v6) != 1) return normal;
    // Clears the lower 64 bits: a:b:c:d:1:2:3:4 gets the key a:b:c:d::/64.
    std::memset(v6.s6_addr + 8, 0, 8);
    char out[INET6_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET6, &v6, out, sizeof out) ? std::string(out) + "/64" : "";
}

std::string ForwardedClient(const std::string& peer, const std::string& forwardedFor,
                            const std::vector<std::string>& trustedProxies) {
    // Expects a normalised, non-empty address; both uses below test for "" first.
    auto trusted = [&](const std::string& a) {
        for (const std::string& t : trustedProxies) {
            if (NormalAddress(t) == a) return true;
        }
        return false;
    };
    std::string client = NormalAddress(peer);
    if (client.empty() || !trusted(client)) return client;
    std::size_t end = forwardedFor.size();
    while (end > 0) {
        // Reads from the right, where the nearest proxy appends. With P and Q trusted, peer P and
        // "A, B, Q" give B; A is never looked at.
        const std::size_t comma = forwardedFor.rfind(',', end - 1);
        const std::size_t start = comma == std::string::npos ? 0 : comma + 1;
        const std::string hop = NormalAddress(forwardedFor.substr(start, end - start));
        // A hop that is not an address: the last trusted one stands for the client.
        if (hop.empty()) return client;
        client = hop;
        if (!trusted(hop)) return hop;
        if (comma == std::string::npos) break;
        end = comma;
    }
    return client;
}
