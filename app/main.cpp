#include "engine/Log.h"

int main() {
    pixora::Log::Info("Pixora: the window arrives with the front end; nothing to show yet.");
    return 0;
}
