#pragma once

#include <stdexcept>
#include <string>

namespace pixora::server {

// A failure of the database itself (disk, corruption, a broken statement). It
// aborts the transaction it happens in, so no request is half-applied; the
// HTTP layer answers it as an internal error.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace pixora::server

namespace pixora::server {

// A transaction that lost a race with another connection (a serialization
// failure, a deadlock, or a unique key another transaction took first). Its
// changes are rolled back and running it again from the start is safe.
class StoreConflict : public StoreError {
public:
    explicit StoreConflict(const std::string& what) : StoreError(what) {}
};

} // namespace pixora::server
