// Leases on the database's clock: a run is claimed until the database's now()
// and the lease's length, never a worker machine's clock, and only the worker
// holding a run's lease (its token) can finish it or put it back.
#pragma once

#include <string>
#include <vector>

// The schema's step that gives each lease a token of its holder's.
std::vector<std::string> SchemaLeases();

// What a worker logs of a result that came after its lease went to another.
extern const char kLateResult[];
