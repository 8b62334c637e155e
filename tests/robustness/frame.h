// A frame holding one object of every type a game may name: the five plug-ins' objects,
// an engine, plain host objects and a Surface object with two images, over an image
// bank of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/recording_engine.h"
#include "host/host.h"
#include "host/library.h"
#include "platform/hsvc2/hsvc2.h"
#include "platform/hsvc2/hsvc2_control.h"

namespace ombrix::robustness {

inline std::string pluginPath(const char* name) {
  return host::library::platformFileName(std::string(OMBRIX_TEST_PLUGINS) + "/" + name + ".so");
}

// Action and expression numbers used across these tests.
// clang-format off
inline constexpr int kCacheAddMaterial = 0;                 // "Add New Material (%0)"
inline constexpr int kCacheLoadFirstFromSurface = 232;      // "Load Material %0's First Texture from Surface object ..."
inline constexpr int kSkyLoadTopFromSurface = 7;            // "Load Top Image from Surface object %0 (image: %1)"
inline constexpr int kPrimitiveSetCollisionXRadius = 46;    // "Set Collision X Radius to %0", then Y and Z
// clang-format on

// The application's image bank, made before the host and destroyed after it.
struct Bank {
  int32_t id = ombrix_hsvc2_bank_create();
  ~Bank() { ombrix_hsvc2_bank_destroy(id); }
};

// A surface as the host's Surface object hands it out.
struct TestSurface {
  explicit TestSurface(int32_t size) {
    std::vector<uint8_t> rgba(size_t(size * size * 4), 0x7F);
    ombrix_hsvc2_surface_make(storage, size, size, rgba.data(), 0);
  }
  ~TestSurface() { HSVC2_286(storage); }
  TestSurface(const TestSurface&) = delete;
  TestSurface& operator=(const TestSurface&) = delete;
  alignas(8) unsigned char storage[16];
};

class Frame {
 public:
  Frame() {
    host.setErrorHandler([](const std::string& e) { ADD_FAILURE() << "host: " << e; });
    host.services().imageBank = bank.id;
    host.services().imageFilterManager = ombrix_hsvc2_filter_manager();
    host.setClientSize(640, 480);
  }

  Bank bank;
  TestSurface first{2};
  TestSurface second{3};
  host::Host host;
  host::Plugin& materialsLib = host.load(pluginPath("ombrix_materials"));
  host::Plugin& cameraLib = host.load(pluginPath("ombrix_camera"));
  host::Plugin& primitiveLib = host.load(pluginPath("ombrix_primitive"));
  host::Plugin& waterLib = host.load(pluginPath("ombrix_water"));
  host::Plugin& skyLib = host.load(pluginPath("ombrix_sky"));
};

}  // namespace ombrix::robustness
