/*
 * Runs one prepared PostgreSQL statement behind the Statement interface, translating SQLite-style
 * SQL on the way. Bound values are kept as strings in command; the first Step after construction
 * or Reset obtains the result, and later Steps only move row through it. Send asks for the rows
 * ahead of time and keeps them in early, tagged with the state they were read in. Step uses them
 * only if that state still holds, and otherwise runs the command afresh.
 */
#include "server/store/PgStatement.h"

#include "server/store/PgDatabase.h"
#include "server/store/StoreError.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace pixora::server {

// Plain ? take 1, 2, 3 in order of appearance, while ?N keeps its N and may repeat. So "a = ? AND
// b = ?" gives $1, $2 and a count of 2, and ?1, ?3, ?2, ?3 gives a count of 3.
std::string PgStatement::TranslatePlaceholders(std::string_view sql, int* count) {
    std::string out;
    out.reserve(sql.size() + 8);
    int next = 0, highest = 0;
    bool quoted = false;
    for (size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        // A doubled quote inside a literal flips this twice, so the text after it still counts as
        // quoted.
        if (c == '\'')
            quoted = !quoted;
        if (c != '?' || quoted) {
            out += c;
            continue;
        }
        size_t digits = i + 1;
        while (digits < sql.size() && sql[digits] >= '0' && sql[digits] <= '9')
            ++digits;
        int number = 0;
        if (digits > i + 1) {
            std::from_chars(sql.data() + i + 1, sql.data() + digits, number);
            // Stops on the last digit, because the loop's own increment moves past it.
            i = digits - 1;
        } else {
            number = ++next;
        }
        highest = std::max(highest, number);
        out += '$';
        out += std::to_string(number);
    }
    *count = highest;
    return out;
}

std::string PgStatement::Translate(std::string_view sql, int* count) {
    // SQLite's INSERT OR IGNORE is PostgreSQL's ON CONFLICT DO NOTHING.
    constexpr std::string_view orIgnore = "INSERT OR IGNORE INTO";
    // Matches only this exact spelling at the very start of the text.
    if (sql.starts_with(orIgnore))
        return TranslatePlaceholders(
            "INSERT INTO" + std::string(sql.substr(orIgnore.size())) + " ON CONFLICT DO NOTHING", count);
    return TranslatePlaceholders(sql, count);
}

PgStatement::PgStatement(PgDatabase& db, std::string name, std::string_view text) : db(db) {
    int count = 0;
    const std::string translated = Translate(text, &count);
    db.PrepareNamed(name, translated, count, text);
    command.name = std::move(name);
    command.text = std::string(text);
    // The slots start unset, so a parameter that is never bound goes out as NULL.
    command.values.resize(static_cast<size_t>(count));
    command.binary.resize(static_cast<size_t>(count));
}

PgStatement::~PgStatement() {
    DropEarly();
    PQclear(result);
    // The prepared statement goes with its connection; nothing to send.
}

// Indexes start at 1, as in the SQL. The format is set on every bind, so text bound after a blob
// does not stay marked binary.
std::optional<std::string>& PgStatement::Slot(int index, bool binary) {
    if (index < 1 || static_cast<size_t>(index) > command.values.size())
        throw StoreError("parameter " + std::to_string(index) + " out of range in: " + command.text);
    command.binary[static_cast<size_t>(index - 1)] = binary ? 1 : 0;
    return command.values[static_cast<size_t>(index - 1)];
}

Statement& PgStatement::Bind(int index, int64_t value) {
    Slot(index, false) = std::to_string(value);
    return *this;
}

Statement& PgStatement::Bind(int index, double value) {
    char text[32];
    // 17 significant digits bring a double back exactly. The longest form, such as
    // -1.7976931348623157e+308, has 24 characters and fits the buffer.
    const int n = std::snprintf(text, sizeof text, "%.17g", value);
    Slot(index, false) = std::string(text, static_cast<size_t>(n));
    return *this;
}

Statement& PgStatement::Bind(int index, std::string_view value) {
    Slot(index, false) = std::string(value);
    return *this;
}

Statement& PgStatement::BindBlob(int index, std::string_view bytes) {
    Slot(index, true) = std::string(bytes);
    return *this;
}

Statement& PgStatement::BindNull(int index) {
    Slot(index, false).reset();
    return *this;
}

bool PgStatement::Step() {
    if (!result) {
        // The early command may still be waiting in the queue; Flush gets it answered, and its
        // receiver fills early->result. Taking the pointer out leaves null behind, so DropEarly
        // does not free the rows now in use.
        if (EarlyFits()) {
            if (!early->result)
                db.Flush();
            result = std::exchange(early->result, nullptr);
        }
        DropEarly();
        if (!result)
            result = db.Run(command);
        row = -1;
    }
    // The row starts at -1, so a result of two rows gives true, true, false.
    ++row;
    return row < PQntuples(result);
}

void PgStatement::Defer() {
    db.Defer(command);
}

void PgStatement::Send() {
    // A new Send replaces the earlier one, whose answer may still be on its way. The send number
    // tells them apart: the receiver clears an answer whose number is no longer the current one.
    DropEarly();
    const uint64_t send = ++sends;
    // A locking read counts itself when it goes out, so its own early rows fit.
    const uint64_t writes = db.WriteNumber() + (PgDatabase::Changes(command.text) ? 1 : 0);
    early = Early{command.values, command.binary, db.TransactionNumber(), writes, send, nullptr};
    auto receive = [this, send](pg_result* arrived) {
        if (early && early->send == send && !early->result)
            early->result = arrived;
        else
            PQclear(arrived);
    };
    // When the command is not sent early, nothing is kept and Step runs it in the usual way.
    if (!db.SendEarly(command, receive))
        early.reset();
}

// Early rows count only for the same transaction, values and formats, with no write since. Rows
// tagged with write number 4 are dropped if the number is 5 at Step.
bool PgStatement::EarlyFits() const {
    return early && early->transaction == db.TransactionNumber() && early->writes == db.WriteNumber() &&
           early->values == command.values && early->binary == command.binary;
}

void PgStatement::DropEarly() {
    if (!early)
        return;
    PQclear(early->result);
    early.reset();
}

// Leaves early alone, so rows asked for by Send survive until the next Step, provided the same
// values are bound again.
void PgStatement::Reset() {
    PQclear(result);
    result = nullptr;
    row = -1;
    for (std::optional<std::string>& value : command.values)
        value.reset();
}

// Throws before the first Step and after the last row. The pointer belongs to result and dies with
// it. For a NULL libpq gives an empty string, so Int and Real read 0; IsNull tells the difference.
const char* PgStatement::Cell(int column) const {
    if (!result || row < 0 || row >= PQntuples(result) || column < 0 || column >= PQnfields(result))
        throw StoreError("no column " + std::to_string(column) + " in this row of: " + command.text);
    return PQgetvalue(result, row, column);
}

int64_t PgStatement::Int(int column) const {
    const char* text = Cell(column);
    // Booleans (EXISTS, comparisons) read as 1 and 0, as SQLite gives them.
    if (text[0] == 't' && text[1] == '\0')
        return 1;
    if (text[0] == 'f' && text[1] == '\0')
        return 0;
    return std::strtoll(text, nullptr, 10);
}

double PgStatement::Real(int column) const {
    return std::strtod(Cell(column), nullptr);
}

std::string PgStatement::Text(int column) const {
    const char* text = Cell(column);
    return std::string(text, static_cast<size_t>(PQgetlength(result, row, column)));
}

std::string PgStatement::Blob(int column) const {
    const char* text = Cell(column);
    if (PQgetisnull(result, row, column))
        return {};
    size_t size = 0;
    // The bytes arrive as text, for example \x6162 for "ab", and libpq allocates the decoded copy,
    // which PQfreemem must release.
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
    if (!bytes)
        throw StoreError("cannot decode a binary column of: " + command.text);
    std::string out(reinterpret_cast<const char*>(bytes), size);
    PQfreemem(bytes);
    return out;
}

bool PgStatement::IsNull(int column) const {
    // Called for its range check alone; libpq would report a column out of range as null.
    Cell(column);
    return PQgetisnull(result, row, column) != 0;
}

} // namespace pixora::server
