// The board's figures for a Prometheus scraper: counters and histograms kept in
// memory, the pending runs read from the store, all written in the text format.
// Nothing here knows the HTTP library: a front gives route, status, seconds and
// the client's address.
#pragma once

#include <string>

class cStore;

enum class eRunAnswer { kAccepted, kAgain, kRefusedRequest, kLimited };
enum class eCheckVerdict { kListed, kRefused, kRetried };

// A POST /api/runs answered.
void MetricsRunReceived(eRunAnswer answer);
// A check finished: listed or refused, or its verdict not stored (the run is checked again).
void MetricsRunChecked(eCheckVerdict verdict, double cpuSeconds);
void MetricsStoreError();
// Every answered request; route is one of the front's own few names (never the raw path).
void MetricsHttpRequest(const std::string& route, int status, double seconds);
// The front counts connections as they open and close.
void MetricsConnectionOpened();
void MetricsConnectionClosed();
// Requests whose answer is given later (a start waiting for its commit).
void MetricsAnswerWaiting(int change);

// --metrics-from ADDR: false when ADDR is not an IPv4 or IPv6 address.
bool MetricsAllowFrom(const std::string& address);
// Loopback and the addresses allowed; never a request a proxy passed on
// (it would come from loopback for anyone).
bool MetricsAllowed(const std::string& clientAddress, bool forwarded);

// The exposition; throws when the store cannot be read.
std::string MetricsText(cStore& store);
// An address in one canonical form ("" when it is not one): IPv4 for a mapped IPv6.
std::string CanonicalAddress(const std::string& address);
