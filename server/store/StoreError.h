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
