#include "server/store/Store.h"

#include "server/store/SchemaMigrator.h"

namespace pixora::server {

Store::Store(const StoreOptions& options) : options(options) {
    writer = std::make_unique<Database>(options.path, Database::Mode::ReadWrite, options.durability);
    versionBefore = SchemaMigrator::Migrate(*writer);
    checkpointer = std::make_unique<Checkpointer>(options.path, options.durability, *writer);
}

Store::~Store() {
    {
        std::lock_guard lock(readersMutex);
        idleReaders.clear();
    }
    checkpointer.reset();
    // Closing the last connection checkpoints the log into the main file.
    writer.reset();
}

Store::Lease::Lease(Store& store) : store(store) {
    {
        std::lock_guard lock(store.readersMutex);
        if (!store.idleReaders.empty()) {
            db = std::move(store.idleReaders.back());
            store.idleReaders.pop_back();
        }
    }
    if (!db)
        db = std::make_unique<Database>(store.options.path, Database::Mode::ReadOnly,
                                        store.options.durability);
}

Store::Lease::~Lease() {
    std::lock_guard lock(store.readersMutex);
    store.idleReaders.push_back(std::move(db));
}

} // namespace pixora::server
