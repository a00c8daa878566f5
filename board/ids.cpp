/*
 * Makes and checks run ids and computes SHA-256 digests, writing both as hex digits through Hex.
 */
#include "board/ids.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include "io/hex.h"

bool IsValidRunId(const std::string& id) {
    if (id.size() != kRunIdLength) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    return Hex(digest, size);
}

std::string RandomRunId() {
    unsigned char bytes[kRunIdLength / 2];
    std::size_t got = 0;
    // getrandom may give fewer bytes than asked, or -1 when a signal interrupts it, so the loop
    // keeps what came and asks for the rest.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    return Hex(bytes, sizeof bytes);
}
