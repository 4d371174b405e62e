#pragma once
// The ways a data file is found damaged on a player's disk, made from a good one: empty,
// cut in half, overwritten with random bytes, and (when `oversize` is given) grown past
// what the reader accepts.
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace testkit {

struct DamagedFile {
    std::string name;
    std::string text;
};

inline std::vector<DamagedFile> DamagedVersionsOf(const std::string& good, size_t oversize = 0) {
    std::mt19937 random(63);
    std::string noise(4096, '\0');
    for (auto& c : noise) c = static_cast<char>(random());
    std::vector<DamagedFile> out = {{"empty", ""}, {"cut in half", good.substr(0, good.size() / 2)}, {"random bytes", noise}};
    if (oversize > 0) out.push_back({"oversized", good + std::string(oversize - good.size(), ' ')});
    return out;
}

} // namespace testkit
