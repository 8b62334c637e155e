// Texture slots: the slot rows over the four slots, loads from files and from Surface
// objects with their HSVC2 calls, the release of created images, shared images after
// Copy Material, destruction and EnumElts.
#include <algorithm>
#include <fstream>

#include "fixture.h"
#include "platform/hsvc2/hsvc2.h"
#include "tests/images/image_files.h"

namespace materials_test {
namespace {

// A BMP of width x height pixels without alpha, in this test process's own folder.
std::string writeBmp(const std::string& name, int width, int height) {
  return testimages::writeBmp(name, testimages::pattern(width, height, false, uint8_t(width * 16 + height)));
}

// Holds two image files of different sizes, 2 x 3 and 5 x 4, so a slot's width or height tells
// which of them it shows.
class TexturesTest : public MaterialsTest {
 protected:
  std::string small = writeBmp("materials_small.bmp", 2, 3);
  std::string large = writeBmp("materials_large.bmp", 5, 4);
  const int32_t engineFv = engine.fixedValue();

  // Returns what the slot holds afterwards. That is 0 for an empty slot, but a load that fails can
  // also leave the old id there, so a non-zero result alone does not prove that a new image was
  // made.
  uint16_t loadFile(HostHeader* cache, int index, int slot, const std::string& file, int32_t engineFixedValue) {
    act(cache, ace::loadFile(slot), {index, file, engineFixedValue});
    return material(cache, index).textureImage[slot];
  }
  std::vector<uint16_t> loaded(HostHeader* cache) { return *rd(cache).loadedImages; }
  size_t releases() { return engine.count(EngineCommand::ReleaseImage); }
};

TEST_F(TexturesTest, SlotRowsStoreWhatTheyRead) {
  HostHeader* cache = cacheWith(1);
  for (int s = 0; s < kSlotCount; ++s) {
    SCOPED_TRACE(kSlotWords[s]);
    // clang-format off
    struct Case { int row; std::vector<Param> params; int field; int32_t expected; } cases[] = {
      {14, {0, 0}, 0, 1},   {14, {0, 12}, 0, 11},   {14, {0, 9}, 0, 9},  {3, {0}, 0, 1},     {13, {0}, 0, 11},
      {8, {0}, 0, 6},       {17, {0, 70000}, 1, 4464}, {17, {0, -5}, 1, -5}, {19, {0}, 2, 1},  {20, {0}, 2, 2},
      {21, {0, 5}, 2, 2},   {21, {0, -1}, 2, 0},    {18, {0}, 2, 0},     {26, {0}, 3, 4},    {24, {0}, 3, 2},
      {27, {0, 9}, 3, 4},   {27, {0, -9}, 3, 0},    {28, {0, -200}, 4, -200}, {28, {0, 40000}, 4, -25536},
        // clang-format on
    };
    // Each row writes one field, which its expression reads back. Some numbers are clamped: row 14
    // to 1..11, row 21 to 0..2, row 27 to 0..4. Rows 17 and 28 keep the low 16 bits as a signed
    // number: 70000 - 65536 = 4464 and 40000 - 65536 = -25536.
    for (const Case& c : cases) {
      SCOPED_TRACE("row " + std::to_string(c.row));
      act(cache, ace::slotAction(s, c.row), c.params);
      EXPECT_EQ(exprInt(cache, ace::slotExpression(s, c.field), {0}), c.expected);
    }
    // Row 2 takes a number as a switch: 7 turns the render target on, 0 turns it off. Condition 0
    // belongs to the shader callback, so slot s is asked with condition 1 + s.
    const std::pair<std::vector<Param>, bool> targets[] = {{{0, 7}, true}, {{0, 0}, false}};
    for (const auto& [params, on] : targets) {
      act(cache, ace::slotAction(s, 2), params);
      EXPECT_EQ(cond(cache, 1 + s, {0}), on);
    }
    act(cache, ace::slotAction(s, 1), {0});
    EXPECT_TRUE(cond(cache, 1 + s, {0}));
    EXPECT_FALSE(cond(cache, 1 + s, {1}));
    act(cache, ace::slotAction(s, 0), {0});
    EXPECT_FALSE(cond(cache, 1 + s, {0}));
    // The other slots kept their defaults.
    for (int other = 0; other < kSlotCount; ++other) {
      // Slots below s had their own rows run in earlier passes, so just those above can still show
      // the default 9.
      if (other > s) {
        EXPECT_EQ(exprInt(cache, ace::slotExpression(other, 0), {0}), 9);
      }
    }
    EXPECT_EQ(exprInt(cache, ace::slotExpression(s, 0), {1}), 0);
    EXPECT_EQ(exprInt(cache, ace::width(s), {0}), 0);  // an empty slot
    EXPECT_EQ(exprInt(cache, ace::height(s), {0}), 0);
  }
}

TEST_F(TexturesTest, FileLoadCallsTheHostServicesInOrder) {
  HostHeader* cache = cacheWith(1);
  for (int s = 0; s < kSlotCount; ++s) {
    SCOPED_TRACE(kSlotWords[s]);
    // The log keeps growing through the test, so a mark taken before the load cuts out the calls
    // that belong to it.
    const int32_t mark = ombrix_hsvc2_log_size();
    const uint16_t id = loadFile(cache, 0, s, small, engineFv);
    ASSERT_NE(id, 0);
    const std::string size = std::to_string(std::ifstream(small, std::ios::binary | std::ios::ate).tellg());
    // clang-format off
    const std::vector<std::string> expected = {
      "264", "423", "245", "363 start=0 size=" + size, "137 flags=0", "274",
      "587", "571 mode=3", "520 hotX=0 hotY=0", "585", "162",
      "264", "169 image=" + std::to_string(id), "342", "170", "286", "286",
    };
    // clang-format on
    EXPECT_EQ(hsvc2Log(mark), expected);
    EXPECT_EQ(exprInt(cache, ace::width(s), {0}), 2);
    EXPECT_EQ(exprInt(cache, ace::height(s), {0}), 3);
    EXPECT_EQ(rd(cache).textureEngine, engine.runData());
    EXPECT_EQ(loaded(cache).back(), id);
  }
  EXPECT_EQ(loaded(cache).size(), 4u);
  EXPECT_EQ(host::Host::openFileCount(), 0);
  EXPECT_EQ(ombrix_hsvc2_live_surfaces(), 0);
  EXPECT_EQ(ombrix_hsvc2_live_input_files(), 0);
}

TEST_F(TexturesTest, ReloadingASlotReleasesItsImage) {
  HostHeader* cache = cacheWith(1);
  for (int s = 0; s < kSlotCount; ++s) {
    SCOPED_TRACE(kSlotWords[s]);
    const uint16_t first = loadFile(cache, 0, s, small, engineFv);
    engine.clearRecords();
    const int32_t mark = ombrix_hsvc2_log_size();
    const uint16_t second = loadFile(cache, 0, s, large, engineFv);
    ASSERT_NE(second, 0);
    EXPECT_NE(second, first);
    // The old image is freed as the first host call of the reload, before the new file is opened.
    EXPECT_EQ(hsvc2Log(mark).front(), "163 image=" + std::to_string(first));
    ASSERT_EQ(releases(), 1u);
    const engine::CommandRecord& release = *engine.last(EngineCommand::ReleaseImage);
    EXPECT_EQ(release.message.imageHandle, first);
    EXPECT_EQ(release.message.ref84, ref(engine.runData()));
    EXPECT_EQ(release.replyAddress, nullptr);
    const std::vector<uint16_t> list = loaded(cache);
    EXPECT_EQ(std::count(list.begin(), list.end(), first), 0);
    EXPECT_EQ(std::count(list.begin(), list.end(), second), 1);
    EXPECT_EQ(exprInt(cache, ace::width(s), {0}), 5);
  }
}

// Failed loads: nothing is reported; the slot's own image is released all the same and
// the slot reads 0; the texture engine is chosen in every case.
TEST_F(TexturesTest, FailedLoadsReleaseTheSlotImage) {
  const std::string garbage = testimages::writeGarbage("materials_garbage.bmp");
  // Four ways to fail: an empty name, a file that does not exist, a file with unusable content,
  // and a path of 305 characters.
  const std::string cases[] = {"", testimages::scratchDir() + "/no_such_file.png", garbage,
                               "/" + std::string(300, 'a') + ".bmp"};
  for (int s = 0; s < kSlotCount; ++s) {
    for (const std::string& file : cases) {
      SCOPED_TRACE(std::string(kSlotWords[s]) + " " + file.substr(0, 40));
      HostHeader* cache = cacheWith(1);
      // This load passes 0 as the engine and still creates its image, so the engine found after
      // the failed load was chosen by that load.
      const uint16_t id = loadFile(cache, 0, s, small, 0);
      EXPECT_EQ(rd(cache).textureEngine, nullptr);
      const int32_t mark = ombrix_hsvc2_log_size();
      EXPECT_EQ(loadFile(cache, 0, s, file, engineFv), 0);
      EXPECT_EQ(countEntries(hsvc2Log(mark), "163 image=" + std::to_string(id)), 1);
      EXPECT_EQ(rd(cache).textureEngine, engine.runData());
      EXPECT_TRUE(loaded(cache).empty());
      host.destroy(cache);
    }
  }
  EXPECT_EQ(host::Host::openFileCount(), 0);
  EXPECT_EQ(ombrix_hsvc2_live_surfaces(), 0);
}

TEST_F(TexturesTest, EditorImagesStayInTheirSlot) {
  const uint8_t pixels[4 * 4] = {};
  MaterialRecord stored = storedMaterial("stored");
  // Comes from the test's image bank and is written straight into the stored material, so the
  // cache did not create it and must not free it.
  const uint16_t editorId = ombrix_hsvc2_bank_add_image(bank.id, 2, 2, pixels, 0);
  stored.textureImage[1] = editorId;
  HostHeader* cache = createCache({stored});
  const int32_t mark = ombrix_hsvc2_log_size();
  // A failed load leaves an editor image in the slot, where an unshared created one would be freed
  // and the slot would read 0.
  EXPECT_EQ(loadFile(cache, 0, 1, "", engineFv), editorId);
  EXPECT_EQ(countEntries(hsvc2Log(mark), "163 image=" + std::to_string(editorId)), 0);
  EXPECT_NE(loadFile(cache, 0, 1, small, engineFv), editorId);
  host.destroy(cache);
  EXPECT_EQ(countEntries(hsvc2Log(mark), "163 image=" + std::to_string(editorId)), 0);
  EXPECT_EQ(releases(), 1u);  // the loaded image only
}

TEST_F(TexturesTest, LoadsStopBeforeTheSlotButChooseTheEngine) {
  HostHeader* cache = cacheWith(1);
  for (int s = 0; s < kSlotCount; ++s) {
    SCOPED_TRACE(kSlotWords[s]);
    act(cache, ace::slotAction(s, 1), {0});  // a render target takes no image
    const int32_t mark = ombrix_hsvc2_log_size();
    // Cleared in each pass so that the engine found below was set by this slot's load and not by
    // an earlier one.
    rd(cache).textureEngine = nullptr;
    EXPECT_EQ(loadFile(cache, 0, s, small, engineFv), 0);
    EXPECT_EQ(rd(cache).textureEngine, engine.runData());
    act(cache, ace::loadSurface(s), {0, 0, 0, engineFv});
    // With engine 0 the recorded engine becomes null even though material 1 is missing, so
    // choosing the engine does not depend on finding the material.
    act(cache, ace::loadFile(s), {1, small, 0});  // no material 1
    EXPECT_EQ(rd(cache).textureEngine, nullptr);
    act(cache, ace::loadSurface(s), {-1, 0, 0, engineFv});
    EXPECT_EQ(rd(cache).textureEngine, engine.runData());
    EXPECT_TRUE(hsvc2Log(mark).empty());
  }
  // Not an engine: a blank object's fixed value names none.
  HostHeader* blank = host.createBlank(700);
  act(cache, ace::loadFile(0), {1, small, host.fixedValue(blank)});
  EXPECT_EQ(rd(cache).textureEngine, nullptr);
  EXPECT_TRUE(loaded(cache).empty());
}

TEST_F(TexturesTest, OverlayRowsDoNothing) {
  HostHeader* cache = cacheWith(1);
  const uint16_t id = loadFile(cache, 0, 0, small, engineFv);
  for (int s = 0; s < kSlotCount; ++s) {
    const MaterialRecord before = material(cache, 0);
    const int32_t mark = ombrix_hsvc2_log_size();
    // Row 16 of each slot is its Overlay row. It is given three parameters here and must fetch
    // none, and the record keeps its bytes, the image in slot 0 included.
    const Call call = act(cache, ace::slotAction(s, 16), {0, engineFv, 0});
    EXPECT_EQ(call.fetched, 0);
    EXPECT_EQ(std::memcmp(&before, &material(cache, 0), sizeof before), 0);
    EXPECT_TRUE(hsvc2Log(mark).empty());
  }
  EXPECT_EQ(material(cache, 0).textureImage[0], id);
}

// Adds two surfaces, one of 3 x 2 pixels and one with none. The host library builds them in raw
// byte arrays, so the destructor has to end them by hand; the arrays have no cleanup of their own.
class SurfaceTest : public TexturesTest {
 protected:
  SurfaceTest() {
    std::vector<uint8_t> rgba(3 * 2 * 4, 200);
    ombrix_hsvc2_surface_make(usable, 3, 2, rgba.data(), 1);
    ombrix_hsvc2_surface_make(empty, 0, 0, nullptr, 0);
  }
  ~SurfaceTest() override {
    HSVC2_286(usable);
    HSVC2_286(empty);
  }
  alignas(8) uint8_t usable[16];
  alignas(8) uint8_t empty[16];
};

TEST_F(SurfaceTest, SurfaceLoadCallsTheHostServicesInOrder) {
  HostHeader* cache = cacheWith(1);
  HostHeader* surface = host.createSurface({usable, nullptr, empty});
  for (int s = 0; s < kSlotCount; ++s) {
    SCOPED_TRACE(kSlotWords[s]);
    const int32_t mark = ombrix_hsvc2_log_size();
    act(cache, ace::loadSurface(s), {0, host.fixedValue(surface), 0, engineFv});
    const uint16_t id = material(cache, 0).textureImage[s];
    ASSERT_NE(id, 0);
    // Compared with a file load, the calls before 587 come down to a single 610, the mode is 3 +
    // 0x1000 = 4099 instead of 3, and 286 is called once instead of twice.
    const std::vector<std::string> expected = {
        "610",
        "587",
        "571 mode=" + std::to_string(3 + 0x1000),
        "520 hotX=0 hotY=0",
        "585",
        "162",
        "264",
        "169 image=" + std::to_string(id),
        "342",
        "170",
        "286",
    };
    EXPECT_EQ(hsvc2Log(mark), expected);
    EXPECT_EQ(exprInt(cache, ace::width(s), {0}), 3);
    EXPECT_EQ(exprInt(cache, ace::height(s), {0}), 2);
    EXPECT_EQ(loaded(cache).back(), id);
  }
  EXPECT_NE(ombrix_hsvc2_surface_pixels(usable, nullptr, nullptr), nullptr);  // only read
}

TEST_F(SurfaceTest, FailedSurfaceLoadsReleaseTheSlotImage) {
  HostHeader* surface = host.createSurface({usable, nullptr, empty});
  const int32_t surfaceFv = host.fixedValue(surface);
  // clang-format off
  struct Case { const char* what; int32_t fixedValue; int32_t image; } cases[] = {
    {"no object", 0x7FFF0000, 0}, {"negative image", surfaceFv, -1}, {"past the count", surfaceFv, 3},
    {"no surface", surfaceFv, 1}, {"unusable surface", surfaceFv, 2},
      // clang-format on
  };
  // The surface object holds three images, so 3 is the first index past the count. Each case gets
  // a fresh cache with an image already in slot 2, which the failed load has to release.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostHeader* cache = cacheWith(1);
    const uint16_t id = loadFile(cache, 0, 2, small, engineFv);
    engine.clearRecords();
    const int32_t mark = ombrix_hsvc2_log_size();
    act(cache, ace::loadSurface(2), {0, c.fixedValue, c.image, engineFv});
    EXPECT_EQ(material(cache, 0).textureImage[2], 0);
    const std::vector<std::string> log = hsvc2Log(mark);
    EXPECT_EQ(countEntries(log, "163 image=" + std::to_string(id)), 1);
    // A successful load has a 162 entry in its log; a failed one must stop before it.
    EXPECT_EQ(countEntries(log, "162"), 0);
    EXPECT_EQ(releases(), 1u);
    host.destroy(cache);
  }
}

// After Copy Material two slots name one image: it is not released while another slot
// still names it, and no image is freed twice.
TEST_F(TexturesTest, SharedImagesAreKeptWhileNamed) {
  HostHeader* cache = cacheWith(2);
  const uint16_t shared = loadFile(cache, 0, 1, small, engineFv);
  act(cache, ace::kCopy, {0, 1});
  ASSERT_EQ(material(cache, 1).textureImage[1], shared);
  const std::string freeShared = "163 image=" + std::to_string(shared);

  // Replaces the image in material 1 alone. Material 0 still names the shared one, so it is
  // neither freed with the host nor reported to the engine.
  const uint16_t other = loadFile(cache, 1, 1, large, engineFv);
  EXPECT_NE(other, shared);
  EXPECT_EQ(countEntries(hsvc2Log(), freeShared), 0);
  EXPECT_EQ(releases(), 0u);
  EXPECT_EQ(material(cache, 0).textureImage[1], shared);
  EXPECT_EQ(exprInt(cache, ace::width(1), {0}), 2);  // still the host's image

  // A failed load into the slot that still names it keeps it: it is shared no more
  // only when the other slot lets it go.
  act(cache, ace::kCopy, {0, 1});
  // The slot keeps its id through this failed load because material 0 names the image too.
  act(cache, ace::loadFile(1), {1, "", engineFv});
  EXPECT_EQ(material(cache, 1).textureImage[1], shared);
  EXPECT_EQ(countEntries(hsvc2Log(), freeShared), 0);

  loadFile(cache, 0, 1, large, engineFv);
  EXPECT_EQ(countEntries(hsvc2Log(), freeShared), 0);  // material 1 still names it
  // Material 1 is now the last to name the image, so the same failed load that kept it before
  // frees it here.
  act(cache, ace::loadFile(1), {1, "", engineFv});
  EXPECT_EQ(countEntries(hsvc2Log(), freeShared), 1);
  EXPECT_EQ(material(cache, 1).textureImage[1], 0);
  // One release in all: copying over the slot that named `other` did not release that image. It is
  // freed by the time the cache is destroyed, as the last check shows.
  ASSERT_EQ(releases(), 1u);
  EXPECT_EQ(engine.last(EngineCommand::ReleaseImage)->message.imageHandle, shared);

  host.destroy(cache);
  const std::vector<std::string> log = hsvc2Log();
  for (uint16_t id : {shared, other}) EXPECT_EQ(countEntries(log, "163 image=" + std::to_string(id)), 1) << id;
}

// Destruction frees every created image and, with a live texture engine, tells it right
// after each free.
TEST_F(TexturesTest, DestructionWithALiveEngine) {
  HostHeader* cache = cacheWith(2);
  act(cache, ace::kShaderStrings, {1, "v", "p"});
  // Braced initialisers run from left to right, so `ids` is in load order: material 1 loads slot 3
  // before slot 2. Destruction is expected to free in this order, not in slot order.
  const uint16_t ids[] = {loadFile(cache, 0, 0, small, engineFv), loadFile(cache, 1, 3, large, engineFv),
                          loadFile(cache, 1, 2, small, engineFv)};
  std::vector<std::string> lastCallAtRelease;
  // Pairs each release with the newest log entry at that moment. The pairs match only if the
  // engine hears of an image straight after its own free, not after all of them are freed.
  engine.onCommand(EngineCommand::ReleaseImage, [&](const EngineMessage& m, EngineReply*) {
    lastCallAtRelease.push_back(ombrix_hsvc2_log_entry(ombrix_hsvc2_log_size() - 1) + std::string(" ") +
                                std::to_string(m.imageHandle));
  });
  const int32_t mark = ombrix_hsvc2_log_size();
  host.destroy(cache);
  std::vector<std::string> expectedLog, expectedReleases;
  for (uint16_t id : ids) {
    expectedLog.push_back("163 image=" + std::to_string(id));
    expectedReleases.push_back("163 image=" + std::to_string(id) + " " + std::to_string(id));
  }
  EXPECT_EQ(hsvc2Log(mark), expectedLog);
  EXPECT_EQ(lastCallAtRelease, expectedReleases);
}

TEST_F(TexturesTest, DestructionWithADeadEngine) {
  HostHeader* cache = cacheWith(1);
  const uint16_t id = loadFile(cache, 0, 0, small, engineFv);
  // The engine goes first. The image is still freed with the host, but the cache must not send a
  // release to an engine that is gone.
  engine.destroy();
  const int32_t mark = ombrix_hsvc2_log_size();
  host.destroy(cache);
  EXPECT_EQ(hsvc2Log(mark), std::vector<std::string>{"163 image=" + std::to_string(id)});
  EXPECT_EQ(releases(), 0u);
  EXPECT_EQ(engine::RecordingEngine::strayCommands(), 0);
}

// EnumElts walks the stored slots, material by material, and undoes back to the first
// on a failure.
int32_t failAt = 0;
// The callbacks get no context pointer, so they share this list and failAt as globals. Both have
// to be reset before a walk.
std::vector<std::string> enumCalls;
int32_t OMBRIX_STDCALL enumerate(uint16_t* id, int32_t zero, int32_t pass1, int32_t pass2) {
  enumCalls.push_back("enum " + std::to_string(*id) + " " + std::to_string(zero) + " " + std::to_string(pass1) + " " +
                      std::to_string(pass2));
  // The call is already recorded here, so failAt counts from 1: 6 makes the sixth call return 42,
  // and 0 never matches.
  return int32_t(enumCalls.size()) == failAt ? 42 : 0;
}
int32_t OMBRIX_STDCALL undo(uint16_t* id, int32_t, int32_t, int32_t) {
  enumCalls.push_back("undo " + std::to_string(*id));
  return 0;
}

TEST_F(TexturesTest, EnumEltsWalksTheStoredSlots) {
  auto enumElts = reinterpret_cast<EnumEltsEntry*>(lib.symbol("EnumElts"));
  ASSERT_NE(enumElts, nullptr);
  std::vector<uint8_t> edit(offsetof(MaterialsEditData, records) + 2 * sizeof(MaterialRecord), 0);
  auto& data = *reinterpret_cast<MaterialsEditData*>(edit.data());
  data.count = 2;
  for (int i = 0; i < 2; ++i) {
    // Gives the ids 1, 0, 3, 4 to material 0 and 11, 0, 13, 14 to material 1. Slot 1 is 0 to show
    // that empty slots are passed to the callback too.
    for (int s = 0; s < kSlotCount; ++s) storedRecord(data, i)->textureImage[s] = uint16_t(s == 1 ? 0 : 10 * i + s + 1);
  }
  enumCalls.clear();
  failAt = 0;
  EXPECT_EQ(enumElts(nullptr, edit.data(), enumerate, undo, 5, 6), 0);
  const std::vector<std::string> all = {"enum 1 0 5 6",  "enum 0 0 5 6", "enum 3 0 5 6",  "enum 4 0 5 6",
                                        "enum 11 0 5 6", "enum 0 0 5 6", "enum 13 0 5 6", "enum 14 0 5 6"};
  EXPECT_EQ(enumCalls, all);
  enumCalls.clear();
  // The sixth call is slot 1 of material 1. Undo starts with that failed slot and goes back to the
  // first: 0, 11, 4, 3, 0, 1. The result is the callback's own 42.
  failAt = 6;
  EXPECT_EQ(enumElts(nullptr, edit.data(), enumerate, undo, 5, 6), 42);
  // clang-format off
  const std::vector<std::string> undone = {"enum 1 0 5 6", "enum 0 0 5 6", "enum 3 0 5 6", "enum 4 0 5 6",
                                           "enum 11 0 5 6", "enum 0 0 5 6", "undo 0", "undo 11", "undo 4",
                                           "undo 3", "undo 0", "undo 1"};
  // clang-format on
  EXPECT_EQ(enumCalls, undone);
  // A zero or negative count calls neither callback and returns 0, though the two records are
  // still in the buffer.
  const int32_t counts[] = {0, -3};
  for (int32_t count : counts) {
    data.count = count;
    enumCalls.clear();
    EXPECT_EQ(enumElts(nullptr, edit.data(), enumerate, undo, 5, 6), 0);
    EXPECT_TRUE(enumCalls.empty());
  }
}

}  // namespace
}  // namespace materials_test
