#pragma once

#include "engine/Application.h"

#include <string>
#include <vector>

namespace pixora {

// An application for tests: opening an address records it instead of starting
// a browser (the same addresses are refused as on the desktop).
class FakeApplication : public Application {
public:
    explicit FakeApplication(std::filesystem::path dataDirectory = {})
        : Application(std::move(dataDirectory)) {}

    const std::vector<std::string>& OpenedUrls() const { return openedUrls; }
    void ClearOpenedUrls() { openedUrls.clear(); }
    // When false, opening fails as if no handler were installed.
    bool launchSucceeds = true;

protected:
    bool Launch(const std::string& url) override {
        if (launchSucceeds)
            openedUrls.push_back(url);
        return launchSucceeds;
    }

private:
    std::vector<std::string> openedUrls;
};

} // namespace pixora
