// The glTF writer's implementation (the library is one header), and PNG encoding for
// the images it embeds.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define TINYGLTF_IMPLEMENTATION
#include "engine/export/tiny_gltf_setup.h"

namespace ombrix::gltf {

std::vector<unsigned char> pngBytes(int width, int height, const uint8_t* rgba) {
  std::vector<unsigned char> out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<unsigned char>*>(context);
        const auto* from = static_cast<const unsigned char*>(data);
        bytes->insert(bytes->end(), from, from + size);
      },
      &out, width, height, 4, rgba, width * 4);
  return out;
}

}  // namespace ombrix::gltf
