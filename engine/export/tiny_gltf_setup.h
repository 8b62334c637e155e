// The glTF library as this project builds it: it writes and reads from memory, encodes
// PNG through stb (tiny_gltf.cpp) and decodes no image.
#pragma once

#include <cstdint>
#include <vector>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <stb/stb_image_write.h>
#include <tiny_gltf.h>

namespace ombrix::gltf {

// An RGBA image, rows from the top, as the bytes of a PNG file.
std::vector<unsigned char> pngBytes(int width, int height, const uint8_t* rgba);

}  // namespace ombrix::gltf
