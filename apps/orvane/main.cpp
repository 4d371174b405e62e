#include "engine/core/Log.h"

int main() {
    engine::Debug::Log("orvane");
    return 0;
}
