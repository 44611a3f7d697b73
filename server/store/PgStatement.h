#pragma once

#include "server/store/PgPipeline.h"
#include "server/store/Statement.h"

#include <string>

struct pg_result;

namespace pixora::server {

class PgDatabase;

// A statement prepared on a PostgreSQL connection. `?` and `?N` parameters
// become `$N`; values travel apart from the text (text format, binary for
// blobs), rows come back in text format and are converted on reading.
class PgStatement final : public Statement {
public:
    // Prepares `sql` under `name` on the connection. Throws StoreError.
    PgStatement(PgDatabase& db, std::string name, std::string_view sql);
    ~PgStatement() override;

    Statement& Bind(int index, int64_t value) override;
    Statement& Bind(int index, double value) override;
    Statement& Bind(int index, std::string_view value) override;
    Statement& BindBlob(int index, std::string_view bytes) override;
    Statement& BindNull(int index) override;
    using Statement::Bind;

    bool Step() override;
    void Defer() override;
    void Send() override;
    void Reset() override;

    int64_t Int(int column) const override;
    double Real(int column) const override;
    std::string Text(int column) const override;
    std::string Blob(int column) const override;
    bool IsNull(int column) const override;

    // The statement in PostgreSQL's words: `?` / `?N` placeholders as `$N`
    // (*count is set to the highest number) and INSERT OR IGNORE as
    // ON CONFLICT DO NOTHING.
    static std::string Translate(std::string_view sql, int* count);
    static std::string TranslatePlaceholders(std::string_view sql, int* count);

private:
    std::optional<std::string>& Slot(int index, bool binary);
    const char* Cell(int column) const;

    PgDatabase& db;
    // The name, the text and the bound values, as they are sent.
    PgPipeline::Command command;
    pg_result* result = nullptr;
    // The rows of a Send: for the values bound then, in that transaction.
    struct Early {
        std::vector<std::optional<std::string>> values;
        std::vector<int> binary;
        uint64_t transaction = 0;
        uint64_t writes = 0;
        uint64_t send = 0;
        pg_result* result = nullptr;
    };
    std::optional<Early> early;
    uint64_t sends = 0;
    void DropEarly();
    bool EarlyFits() const;
    int row = -1;
};

} // namespace pixora::server
