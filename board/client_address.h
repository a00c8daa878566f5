// Who a client is, for every limit the board keeps.
#pragma once

#include <string>
#include <vector>

// Who a client is for every limit: an IPv4 address as it is, an IPv6 one by
// its /64 (one subscriber's network), an IPv4-mapped IPv6 one as IPv4.
// "" when the text is not an address.
std::string AddressKey(const std::string& address);
// The address as text in its usual form, "" when it is not one.
std::string NormalAddress(const std::string& address);
// The client behind trusted proxies: X-Forwarded-For's right-most address that
// is not one of them; the peer itself when it is not trusted or names none.
std::string ForwardedClient(const std::string& peer, const std::string& forwardedFor,
                            const std::vector<std::string>& trustedProxies);
