#include "engine/Log.h"

int main() {
    pixora::Log::Info("pixora-server: not built yet");
    return 1;
}
