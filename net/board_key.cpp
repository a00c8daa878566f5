/*
 * Derives a board's key in two steps, the origin from its address and the HMAC from that origin,
 * so a change to how BoardOrigin normalizes an address also changes the keys made from it.
 */
#include "net/board_key.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cctype>

#include "io/hex.h"

std::string BoardOrigin(const std::string& url) {
    std::string lower;
    for (char c : url) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    std::string scheme;
    if (lower.rfind("http://", 0) == 0) scheme = "http";
    else if (lower.rfind("https://", 0) == 0) scheme = "https";
    else return "";
    const std::size_t from = scheme.size() + 3;
    // With no path, find_first_of gives npos, and the huge count left after the subtraction makes
    // substr run to the end.
    std::string authority = lower.substr(from, lower.find_first_of("/?#", from) - from);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    const std::string defaultPort = scheme == "http" ? ":80" : ":443";
    const std::size_t bracket = authority.rfind(']');
    const std::size_t colon = authority.rfind(':');
    // An IPv6 host in brackets has colons of its own, so only a colon past the closing bracket can
    // start a port.
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket) &&
        authority.compare(colon, std::string::npos, defaultPort) == 0)
        authority.erase(colon);
    return scheme + "://" + authority;
}

std::string BoardKeyFor(const std::string& secret, const std::string& boardUrl) {
    const std::string origin = BoardOrigin(boardUrl);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
              reinterpret_cast<const unsigned char*>(origin.data()), origin.size(), mac, &length))
        return "";
    return Hex(mac, length);
}
