#pragma once
// The glTF library as the engine builds it (GltfLibrary.cpp holds its implementation): no
// file access of its own (every file it reads comes through Model.cpp's content-folder
// callbacks), no image writing, and images decoded by Model.cpp.
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>
