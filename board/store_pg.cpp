// The shared store: any number of boards and checking machines on one PostgreSQL.
#include <pqxx/pqxx>

#include <cstdlib>
#include <map>
#include <stdexcept>

#include "board/queue.h"
#include "board/store.h"
#include "io/hex.h"

namespace {

// Type oids of the fields the board reads.
const unsigned kOidBytea = 17;
const unsigned kOidInt8 = 20;
const unsigned kOidInt2 = 21;
const unsigned kOidInt4 = 23;
const unsigned kOidNumeric = 1700;

// PostgreSQL's hex input form for BYTEA: two bytes become \x and four hex digits, so zero bytes
// survive being sent as text.
std::string ByteaText(const std::string& bytes) { return "\\x" + Hex(bytes.data(), bytes.size()); }

class cPostgresStore : public cStore {
public:
    explicit cPostgresStore(const std::string& uri) : conn_(uri) {}

protected:
    // The write flag is not used: reads and writes open the same kind of transaction. The
    // connection allows one at a time, so Commit and Rollback must clear work_ before the next
    // Begin.
    void Begin(bool) override { work_ = std::make_unique<pqxx::work>(conn_); }
    void Commit() override {
        // If this throws, work_ is still set and Rollback can end the transaction.
        work_->commit();
        work_.reset();
    }
    void Rollback() override {
        // Does nothing when no transaction is open. A failing abort, as on a lost connection, is
        // swallowed, and work_ is cleared either way.
        if (!work_) return;
        try {
            work_->abort();
        } catch (...) {
        }
        work_.reset();
    }
    // Two boards starting at once do not both create the tables.
    void LockSchema() override { work_->exec("SELECT pg_advisory_xact_lock(7114213)"); }
    // A different number from LockSchema's, so the two do not wait for each other; PostgreSQL
    // frees it at commit or rollback.
    void LockCopies() override { work_->exec("SELECT pg_advisory_xact_lock(7114214)"); }
    std::string ClaimSql() override {
        // Rows another transaction has locked are passed over, so machines claiming at once
        // neither wait nor get the same run.
        return FairClaimSql("FOR UPDATE OF r SKIP LOCKED");
    }
    // In PostgreSQL now() is the transaction's start, so it stays the same throughout one
    // transaction.
    std::string NowSql() override { return "SELECT CAST(EXTRACT(EPOCH FROM now()) AS BIGINT)"; }
    std::string ColumnType(eColumn kind) override {
        switch (kind) {
            case eColumn::kSeq: return "BIGSERIAL PRIMARY KEY";
            case eColumn::kInt: return "BIGINT";
            case eColumn::kBlob: return "BYTEA";
        }
        return "";
    }

    std::vector<tRow> Exec(const std::string& sql, const std::vector<sValue>& params) override {
        // Each distinct SQL text is prepared once per connection, as s0, s1 and so on. Entries are
        // never removed, so the map's size gives an unused name.
        auto found = prepared_.find(sql);
        if (found == prepared_.end()) {
            const std::string name = "s" + std::to_string(prepared_.size());
            conn_.prepare(name, sql);
            found = prepared_.emplace(sql, name).first;
        }
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const sValue& p : params) {
            switch (p.kind) {
                case sValue::kInt: texts.push_back(std::to_string(p.number)); break;
                case sValue::kBlob: texts.push_back(ByteaText(p.text)); break;
                default: texts.push_back(p.text);
            }
        }
        const pqxx::result result = work_->exec_prepared(found->second, pqxx::prepare::make_dynamic_params(texts));
        std::vector<tRow> rows;
        rows.reserve(result.size());
        for (const auto& r : result) {
            tRow row(r.size());
            for (pqxx::row::size_type c = 0; c < r.size(); ++c) {
                const pqxx::field f = r[c];
                sValue& v = row[c];
                // The value keeps its default kind, kNull, which CheckStart relies on to tell an
                // unsent start.
                if (f.is_null()) continue;
                const unsigned type = f.type();
                if (type == kOidBytea) {
                    v = sValue::Blob(pqxx::binarystring(f).str());
                } else if (type == kOidInt8 || type == kOidInt2 || type == kOidInt4 || type == kOidNumeric) {
                    // Reading stops at a decimal point: a numeric 12.7 gives 12.
                    v = sValue::Int(std::strtoll(f.c_str(), nullptr, 10));
                } else {
                    v = sValue::Text(std::string(f.c_str(), f.size()));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    // Declared before work_ so that it is destroyed after it: an open transaction needs its
    // connection to end.
    pqxx::connection conn_;
    std::unique_ptr<pqxx::work> work_;
    std::map<std::string, std::string> prepared_;
};

}  // namespace

std::unique_ptr<cStore> OpenPostgresStore(const std::string& uri, std::string& error) {
    try {
        // The constructor connects, so a bad URI or unreachable server throws here and becomes the
        // message.
        return std::make_unique<cPostgresStore>(uri);
    } catch (const std::exception& e) {
        error = std::string("cannot connect to PostgreSQL: ") + e.what();
        return nullptr;
    }
}
