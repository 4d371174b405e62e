// The glTF library's implementation, built once for the engine with the system's JSON library.
// Its writer names std::ofstream even without file access; nothing here writes.
#include <fstream>

#define TINYGLTF_IMPLEMENTATION
#include "engine/render/GltfLibrary.h"
