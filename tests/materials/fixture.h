// The material cache in the host simulator, with an engine, an image bank and the
// host services' image filters.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/recording_engine.h"
#include "host/host.h"
#include "materials/layout.h"
#include "materials/routines.h"
#include "platform/hsvc2/hsvc2_control.h"

namespace materials_test {

using namespace ombrix;
using namespace ombrix::materials;
using host::Call;
using host::Param;

// Action, condition and expression numbers the tests use by name.
namespace ace {
// Runs the materials plugin inside a simulated host, so that a test can drive it through the
// numbered actions, conditions and expressions a game would use. A test builds a cache with
// createCache or cacheWith, changes it through act, and reads it back through cond and the expr
// helpers. Where those numbers do not reach, rd and material open the cache's run data directly.
// The bank, host and engine are made anew for each test, while the HSVC2 log sits behind free
// functions and is cleared at the start.
inline constexpr int kAdd = 0, kCopy = 1, kRemove = 2, kSetName = 3, kSetType = 4, kSetTypeDataOne = 5;
inline constexpr int kShaderStrings = 199, kVertexFile = 200, kVertexEntry = 201, kPixelFile = 207, kPixelEntry = 208;
inline constexpr int kGetMaterial = 0, kCount = 1, kIndexOf = 2, kName = 3, kType = 4, kTypeData = 5;
inline constexpr int kLoadedVertex = 36, kLoadedPixel = 37, kVertexEntryPoint = 38, kPixelEntryPoint = 40;
inline constexpr int kCallbackIndex = 42, kCallbackNode = 43;
// Slot families.
constexpr int slotAction(int slot, int row) { return 7 + 29 * slot + row; }
// Slots lie 29 action numbers apart, starting at 7, so row 15 of slot 2 is 7 + 58 + 15 = 80.
constexpr int loadFile(int slot) { return slotAction(slot, 15); }
constexpr int loadSurface(int slot) { return 232 + slot; }
// Five numbers per slot: field 0 of slot 3 is 7 + 15 + 0 = 22.
constexpr int slotExpression(int slot, int field) { return 7 + 5 * slot + field; }
// Width and height alternate, so slot 1 has 46 here and 47 for its height.
constexpr int width(int slot) { return 44 + 2 * slot; }
constexpr int height(int slot) { return 45 + 2 * slot; }
}  // namespace ace

inline constexpr const char* kSlotWords[] = {"First", "Second", "Third", "Fourth"};

// A material's fixed-width text fields: the action that sets each, and the expression
// that reads it back (-1 for the shader paths, which the engine reads in place).
struct TextField {
  const char* name;
  std::span<char> (*in)(MaterialRecord&);
  int setAction;
  int expression;
};
// clang-format off
inline const TextField kTextFields[] = {
  {"name",                      [](MaterialRecord& m) { return std::span<char>(m.name); },                   ace::kSetName,     ace::kName},
  {"vertex shader file",        [](MaterialRecord& m) { return std::span<char>(m.vertexShaderFile); },       ace::kVertexFile,  -1},
  {"vertex shader entry point", [](MaterialRecord& m) { return std::span<char>(m.vertexShaderEntryPoint); }, ace::kVertexEntry, ace::kVertexEntryPoint},
  {"pixel shader file",         [](MaterialRecord& m) { return std::span<char>(m.pixelShaderFile); },        ace::kPixelFile,   -1},
  {"pixel shader entry point",  [](MaterialRecord& m) { return std::span<char>(m.pixelShaderEntryPoint); },  ace::kPixelEntry,  ace::kPixelEntryPoint},
};
// clang-format on

// An image bank that outlives the host and its objects.
struct Bank {
  int32_t id = ombrix_hsvc2_bank_create();
  ~Bank() { ombrix_hsvc2_bank_destroy(id); }
};

// The HSVC2 call log from entry `from` on.
inline std::vector<std::string> hsvc2Log(int32_t from = 0) {
  std::vector<std::string> log;
  for (int32_t i = from; i < ombrix_hsvc2_log_size(); ++i) log.emplace_back(ombrix_hsvc2_log_entry(i));
  return log;
}

inline int countEntries(const std::vector<std::string>& log, const std::string& entry) {
  int n = 0;
  for (const std::string& e : log) n += e == entry ? 1 : 0;
  return n;
}

// A stored material as the editor writes it.
inline MaterialRecord storedMaterial(const char* name) {
  MaterialRecord m;
  setDefaults(m, 0, nullptr);
  // Copies all but the last byte, which keeps the value setDefaults gave it.
  std::strncpy(m.name, name, sizeof m.name - 1);
  return m;
}

class MaterialsTest : public ::testing::Test {
 protected:
  MaterialsTest() {
    // Any error the host reports fails the running test without stopping it.
    host.setErrorHandler([](const std::string& message) { ADD_FAILURE() << "host: " << message; });
    host.services().imageBank = bank.id;
    host.services().imageFilterManager = ombrix_hsvc2_filter_manager();
    host.services().modeWord = 0x0023;  // image mode 3 for new images
    ombrix_hsvc2_log_clear();
  }

  // A cache whose EditData stores these records.
  HostHeader* createCache(const std::vector<MaterialRecord>& stored = {}) {
    std::vector<uint8_t> edit(
        offsetof(MaterialsEditData, records) + std::max<size_t>(1, stored.size()) * sizeof(MaterialRecord), 0);
    const int32_t count = static_cast<int32_t>(stored.size());
    std::memcpy(edit.data() + offsetof(MaterialsEditData, count), &count, sizeof count);
    if (!stored.empty())
      std::memcpy(edit.data() + offsetof(MaterialsEditData, records), stored.data(),
                  stored.size() * sizeof(MaterialRecord));
    HostHeader* cache = host.createWithEditData(lib, edit);
    EXPECT_NE(cache, nullptr);
    return cache;
  }
  // A cache with n materials added at run time, named "m0", "m1", ...
  HostHeader* cacheWith(int n) {
    HostHeader* cache = createCache();
    for (int i = 0; i < n; ++i) act(cache, ace::kAdd, {"m" + std::to_string(i)});
    return cache;
  }

  static MaterialsRunData& rd(const HostHeader* cache) {
    // The cast relies on the host header being the first thing in the run data. The result is
    // writable, so tests can also plant values.
    return *reinterpret_cast<MaterialsRunData*>(const_cast<HostHeader*>(cache));
  }
  static MaterialRecord& material(const HostHeader* cache, int index) { return *rd(cache).materials->at(index); }

  Call act(const HostHeader* cache, int number, std::vector<Param> params = {}, host::Words words = {}) {
    Call call = host.action(cache, number, std::move(params), words);
    EXPECT_TRUE(call.ok()) << "action " << number;
    return call;
  }
  bool cond(const HostHeader* cache, int number, std::vector<Param> params) {
    return host.condition(cache, number, std::move(params)).isTrue;
  }
  int32_t exprInt(const HostHeader* cache, int number, std::vector<Param> params = {}) {
    return host.expression(cache, number, std::move(params)).asInt();
  }
  float exprFloat(const HostHeader* cache, int number, std::vector<Param> params = {}) {
    return host.expression(cache, number, std::move(params)).asFloat();
  }
  std::string exprText(const HostHeader* cache, int number, std::vector<Param> params = {}) {
    return host.expression(cache, number, std::move(params)).asText();
  }
  // The text of that field of material `index`, read as its reader reads it: up to the
  // first zero and never past the field.
  std::string readText(const HostHeader* cache, int index, const TextField& f) {
    if (f.expression >= 0) return exprText(cache, f.expression, {index});
    const std::span<char> field = f.in(material(cache, index));
    return std::string(field.data(), strnlen(field.data(), field.size()));
  }

  // Members are destroyed in reverse order: the engine first, then the host with its objects, and
  // the bank last.
  Bank bank;
  host::Host host;
  host::Plugin& lib = host.load(OMBRIX_MATERIALS_PLUGIN);
  engine::RecordingEngine engine{host};
};

}  // namespace materials_test
