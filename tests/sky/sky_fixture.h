// A host with the sky plug-in loaded, an image bank, recording engines and image
// files, for the sky's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/recording_engine.h"
#include "host/host.h"
#include "platform/hsvc2/hsvc2.h"
#include "platform/hsvc2/hsvc2_control.h"
#include "sky/layout.h"
#include "tests/images/image_files.h"

namespace ombrix::skytest {

using engine::RecordingEngine;
using host::Param;
using sky::SkyEditData;
using sky::SkyRunData;

inline constexpr uint32_t kSkyIdentifier = 0x4952534B;

// The settings a new sky gets in these tests unless a test says otherwise.
inline SkyEditData defaultEditData() {
  SkyEditData e{};
  e.type = 0;
  e.horizontalResolution = 16;
  e.verticalResolution = 8;
  e.textureHeight = 0.9f;
  e.spherePart = 1.0f;
  e.radius = 250.0f;
  e.visible = 1;
  e.autoAdd = 0;
  e.rotation = {1.0f, 2.0f, 3.0f};
  e.scale = {4.0f, 5.0f, 6.0f};
  return e;
}

// The application's image bank, destroyed after the host (declared before it).
struct Bank {
  int32_t id = ombrix_hsvc2_bank_create();
  ~Bank() { ombrix_hsvc2_bank_destroy(id); }
  bool has(uint16_t image) const { return ombrix_hsvc2_bank_image_size(id, image, nullptr, nullptr) != 0; }
  uint16_t add(const testimages::Picture& p) {
    return ombrix_hsvc2_bank_add_image(id, p.width, p.height, p.rgba.data(), p.hasAlpha ? 1 : 0);
  }
};

class SkyTest : public ::testing::Test {
 protected:
  SkyTest() {
    host.setErrorHandler([](const std::string& e) { ADD_FAILURE() << "host: " << e; });
    host.services().imageBank = bank.id;
    host.services().imageFilterManager = ombrix_hsvc2_filter_manager();
  }

  SkyRunData& createSky(const SkyEditData& e = defaultEditData(), host::Placement at = {}) {
    HostHeader* object = host.create(lib, e, at);
    EXPECT_NE(object, nullptr);
    return *reinterpret_cast<SkyRunData*>(object);
  }
  RecordingEngine& addEngine() {
    engines.push_back(std::make_unique<RecordingEngine>(host));
    RecordingEngine& e = *engines.back();
    e.scene().locateHandles(kSkyIdentifier, engine::SceneState::handleField(&SkyRunData::nodeHandle));
    return e;
  }
  // "Add to Ombrix Engine (%0)".
  void attach(SkyRunData& s, RecordingEngine& e) {
    ASSERT_TRUE(host.action(&s, 0, {Param::object(e.runData())}).ok());
    ASSERT_EQ(s.engine, e.runData());
  }
  host::Call act(SkyRunData& s, int number, std::vector<Param> params = {}) {
    host::Call call = host.action(&s, number, std::move(params));
    EXPECT_TRUE(call.ok()) << "action " << number;
    return call;
  }
  void clearRecords() {
    for (auto& e : engines) e->clearRecords();
    ombrix_hsvc2_log_clear();
  }
  std::vector<std::string> hsvc2Log() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < ombrix_hsvc2_log_size(); ++i) out.emplace_back(ombrix_hsvc2_log_entry(i));
    return out;
  }

  Bank bank;
  host::Host host;
  host::Plugin& lib = host.load(OMBRIX_SKY_PLUGIN);
  std::vector<std::unique_ptr<RecordingEngine>> engines;
};

// The commands an engine received, by name, for whole-sequence comparisons.
inline std::vector<std::string> names(const RecordingEngine& e) {
  std::vector<std::string> out;
  for (const engine::CommandRecord& r : e.commands()) out.emplace_back(r.name());
  return out;
}

}  // namespace ombrix::skytest
