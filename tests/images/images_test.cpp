// The image loader, the image registrar and freeLoadedImage, driven through the host
// simulator's services record and the HSVC2 stand-in, whose call log shows the exact
// order of the host service calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/host.h"
#include "images/foreign_memory.h"
#include "images/images.h"
#include "platform/hsvc2/hsvc2.h"
#include "platform/hsvc2/hsvc2_control.h"
#include "tests/images/image_files.h"

namespace ombrix {
namespace {

using testimages::Picture;

// The HSVC2 log with the host's OpenFile and CloseFile calls put where they happened.
struct CallTrace {
  // Each host call is stored with the HSVC2 log size at that moment, which is its place between
  // log entries. The members are static because the services record takes plain function pointers,
  // so the hooks have no object to reach.
  static inline std::vector<std::pair<int32_t, std::string>> hostCalls;
  static inline OpenFileRoutine hostOpen = nullptr;
  static inline CloseFileRoutine hostClose = nullptr;

  // Forwards first, because the entry has to say whether the host returned -1, its mark for a
  // failed open.
  static int32_t OMBRIX_STDCALL open(char* name, uint32_t* size, int32_t flags) {
    const int32_t handle = hostOpen(name, size, flags);
    hostCalls.emplace_back(ombrix_hsvc2_log_size(),
                           "OpenFile flags=" + std::to_string(flags) + (handle == -1 ? " failed" : ""));
    return handle;
  }
  // Same signature as the host routine it replaces. The entry is made before the call is
  // forwarded.
  static void OMBRIX_STDCALL close(int32_t handle) {
    hostCalls.emplace_back(ombrix_hsvc2_log_size(), "CloseFile");
    hostClose(handle);
  }
  // Both lists must be emptied together: the stored positions count entries of the HSVC2 log and
  // mean nothing once that log restarts.
  static void clear() {
    hostCalls.clear();
    ombrix_hsvc2_log_clear();
  }
  // Merges the two lists by position. With log entries 264 and 423 and an open recorded at size 1,
  // the result is 264, OpenFile, 423. Host calls that share a position keep the order in which
  // they were made.
  static std::vector<std::string> calls() {
    std::vector<std::string> out;
    size_t next = 0;
    // Runs one step past the last log entry, so that host calls made after it, such as a closing
    // CloseFile, are still put out.
    for (int32_t i = 0; i <= ombrix_hsvc2_log_size(); ++i) {
      for (; next < hostCalls.size() && hostCalls[next].first == i; ++next) out.push_back(hostCalls[next].second);
      if (i < ombrix_hsvc2_log_size()) out.emplace_back(ombrix_hsvc2_log_entry(i));
    }
    return out;
  }
};

// Gives each test its own host and image bank, with the services record pointing at the bank and
// at the tracing hooks. A host error at any point fails the test through the error handler.
class ImagesTest : public ::testing::Test {
 protected:
  ImagesTest() {
    host.setErrorHandler([](const std::string& e) { ADD_FAILURE() << "host: " << e; });
    HostServices& s = host.services();
    s.imageBank = bank;
    s.imageFilterManager = ombrix_hsvc2_filter_manager();
    s.modeWord = 0x7A35;  // only the low four bits (5) are the image mode
    // The host's own routines must be saved before the hooks replace them; saved afterwards, each
    // hook would call itself without end.
    CallTrace::hostOpen = s.openFile;
    CallTrace::hostClose = s.closeFile;
    s.openFile = &CallTrace::open;
    s.closeFile = &CallTrace::close;
    CallTrace::clear();
  }
  // The body runs before the members are destroyed, so the bank goes while the host still exists.
  ~ImagesTest() override { ombrix_hsvc2_bank_destroy(bank); }

  const HostServices& services() { return host.services(); }
  int32_t imageCount() { return ombrix_hsvc2_bank_image_count(bank); }
  // Size and pixels must both match, byte for byte. A failed ASSERT leaves only this helper, and
  // the calling test goes on.
  void expectImage(uint16_t id, const Picture& picture) {
    int32_t w = -1, h = -1;
    ASSERT_NE(ombrix_hsvc2_bank_image_size(bank, id, &w, &h), 0) << "image " << id;
    EXPECT_EQ(w, picture.width);
    EXPECT_EQ(h, picture.height);
    const uint8_t* pixels = ombrix_hsvc2_bank_image_pixels(bank, id);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + picture.rgba.size()), picture.rgba);
  }
  // Checks for leaks of host file handles, surfaces and input files; the counts must be back at
  // zero once a load has returned.
  void expectNothingLeftOpen() {
    EXPECT_EQ(host::Host::openFileCount(), 0);
    EXPECT_EQ(ombrix_hsvc2_live_surfaces(), 0);
    EXPECT_EQ(ombrix_hsvc2_live_input_files(), 0);
  }

  host::Host host;
  // Created by the member initializer, so the id is ready when the constructor body stores it in
  // the services record.
  int32_t bank = ombrix_hsvc2_bank_create();
};

std::string sizeOf(const std::string& path) { return std::to_string(std::filesystem::file_size(path)); }

// The registrar's calls for a new image `id` from a surface with or without alpha.
std::vector<std::string> registrarCalls(bool alpha, uint16_t id) {
  const std::string img = std::to_string(id);
  // The mode is the low four bits of the mode word, 0x7A35 & 0xF = 5; a surface with alpha adds
  // 4096, giving 4101. The 264 and the last 286 enclose a surface of the registrar's own.
  return {"587",
          alpha ? "571 mode=4101" : "571 mode=5",
          "520 hotX=0 hotY=0",
          "585",
          "162",
          "264",
          "169 image=" + img,
          "342",
          "170",
          "286"};
}
// Lets the expected traces be written as sums. The left side is taken by value, so it can be
// extended without touching the caller's list.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(ImagesTest, FileLoadCallsTheHostServicesInOrder) {
  struct Case {
    const char* name;
    Picture picture;
    bool png;
  };
  // clang-format off
  const Case cases[] = {
    {"png with alpha", testimages::pattern(5, 3, true, 11), true},
    {"bmp without alpha", testimages::pattern(4, 6, false, 90), false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        c.png ? testimages::writePng("load.png", c.picture) : testimages::writeBmp("load.bmp", c.picture);
    // Cleared after the file is written, so the trace begins with the load itself.
    CallTrace::clear();
    const uint16_t id = images::createImageFromFile(services(), path.c_str());
    ASSERT_NE(id, 0);
    // The first 264 makes the surface the file is loaded into. Its 286 comes only at the very end,
    // after the registrar has copied from it.
    const std::vector<std::string> loader = {
        "264", "OpenFile flags=0", "423", "245", "363 start=0 size=" + sizeOf(path), "137 flags=0", "274", "CloseFile"};
    EXPECT_EQ(CallTrace::calls(), loader + registrarCalls(c.picture.hasAlpha, id) + std::vector<std::string>{"286"});
    expectImage(id, c.picture);
    expectNothingLeftOpen();
  }
}

TEST_F(ImagesTest, FailedFileLoadsMakeNoImageAndLeaveNothingOpen) {
  const std::string good = testimages::writePng("good.png", testimages::pattern(2, 2, false, 3));
  const std::string corrupt = testimages::writeGarbage("corrupt.png");
  // A name of 259 characters fits the loader's buffer; one more does not, and cutting
  // it would open the 259-character file, which exists.
  std::string fits = testimages::scratchDir() + "/";
  // Pads the path to exactly 259 characters: a directory part of 20 gets 239 letters. The
  // subtraction is unsigned, so the directory part must be shorter than 259.
  fits += std::string(259 - fits.size(), 'n');
  // writePng takes a name inside the scratch directory, so the directory and its slash are cut off
  // again.
  testimages::writePng(fits.substr(testimages::scratchDir().size() + 1), testimages::pattern(3, 1, false, 8));
  const std::string tooLong = fits + "g";
  ASSERT_EQ(fits.size(), 259u);

  // The registrar always runs: on a surface left empty it gets no id from the bank.
  const std::vector<std::string> emptyRegistrar = {"587", "571 mode=5", "520 hotX=0 hotY=0", "585", "162"};
  struct Case {
    const char* name;
    const char* fileName;
    // Empty where the name is turned down before any service is called. A file that opens but does
    // not decode still runs through to CloseFile.
    std::vector<std::string> loaderCalls;
    int32_t loaded;
  };
  // clang-format off
  const Case cases[] = {
    {"null name", nullptr, {}, 0},
    {"empty name", "", {}, 0},
    {"missing file", "/nonexistent/none.png", {"OpenFile flags=0 failed"}, 0},
    {"corrupt file", corrupt.c_str(),
     {"OpenFile flags=0", "423", "245", "363 start=0 size=300", "137 flags=0", "274", "CloseFile"}, 0},
    {"name of 260 characters", tooLong.c_str(), {}, 0},
    {"name of 259 characters", fits.c_str(),
     {"OpenFile flags=0", "423", "245", "363 start=0 size=" + sizeOf(fits), "137 flags=0", "274", "CloseFile"}, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t before = imageCount();
    {
      // The inner scope destroys this surface before the count of live surfaces is checked.
      // Clearing the trace after its construction keeps its 264 out of the comparison, which in
      // turn is made before its 286.
      images::HostSurface target;
      CallTrace::clear();
      EXPECT_EQ(images::loadImageFile(services(), target.get(), c.fileName, 0), c.loaded);
      EXPECT_EQ(CallTrace::calls(), c.loaderCalls);
    }
    if (c.loaded == 0) {
      CallTrace::clear();
      EXPECT_EQ(images::createImageFromFile(services(), c.fileName), 0);
      // The registrar stops after 162 here: with no id there is no 169 and no second surface. The
      // outer 264 and 286 still pair up.
      EXPECT_EQ(CallTrace::calls(),
                std::vector<std::string>{"264"} + c.loaderCalls + emptyRegistrar + std::vector<std::string>{"286"});
      EXPECT_EQ(imageCount(), before);
    }
    expectNothingLeftOpen();
  }
}

// Adds a Surface object with four image slots: 0 is opaque, 1 has alpha, 2 has no surface and 3
// has an empty one. The two pictures differ in size, alpha and seed, so loading the wrong slot
// cannot pass.
class SurfaceObjectLoad : public ImagesTest {
 protected:
  SurfaceObjectLoad() {
    ombrix_hsvc2_surface_make(first, first_.width, first_.height, first_.rgba.data(), 0);
    ombrix_hsvc2_surface_make(second, second_.width, second_.height, second_.rgba.data(), 1);
    ombrix_hsvc2_surface_make(empty, 0, 0, nullptr, 0);
    object = host.createSurface({first, second, nullptr, empty});
  }
  // The surfaces live in this fixture's buffers and are released here; left alive, they would show
  // up in the live surface count of later tests.
  ~SurfaceObjectLoad() override {
    HSVC2_286(first);
    HSVC2_286(second);
    HSVC2_286(empty);
  }
  Picture first_ = testimages::pattern(3, 2, false, 40);
  Picture second_ = testimages::pattern(2, 4, true, 70);
  // Raw storage in which ombrix_hsvc2_surface_make builds the surfaces.
  alignas(8) unsigned char first[16];
  alignas(8) unsigned char second[16];
  alignas(8) unsigned char empty[16];
  HostHeader* object = nullptr;
};

TEST_F(SurfaceObjectLoad, CopiesTheImageInOrderAndLeavesTheSurfaceAlone) {
  CallTrace::clear();
  const uint16_t id = images::createImageFromSurfaceObject(services(), object, 1);
  ASSERT_NE(id, 0);
  // Unlike a file load, no 264 and 286 enclose the trace: the registrar reads the object's surface
  // directly, after the one call 610.
  EXPECT_EQ(CallTrace::calls(), std::vector<std::string>{"610"} + registrarCalls(true, id));
  expectImage(id, second_);
  int32_t w = 0, h = 0;
  // Reads the source surface again to show that its pixels survived the copy.
  const uint8_t* still = ombrix_hsvc2_surface_pixels(second, &w, &h);
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(still, still + second_.rgba.size()), second_.rgba);
}

TEST_F(SurfaceObjectLoad, ImageNumbersOutsideTheObjectAndUnusableSurfacesLoadNothing) {
  HostHeader* blank = host.createBlank(sizeof(SurfaceObject));  // no Surface routines
  struct Case {
    const char* name;
    HostHeader* object;
    int32_t image;
    // Only slot 3 gets as far as 610; the other cases end before any service call. The registrar
    // does not run for any of them, whereas a failed file load still reaches it.
    std::vector<std::string> calls;
  };
  // clang-format off
  const Case cases[] = {
    {"image -1", object, -1, {}},
    {"image = count", object, 4, {}},
    {"image far beyond", object, 1000, {}},
    {"no surface for the image", object, 2, {}},
    {"unusable surface", object, 3, {"610"}},
    {"no object", nullptr, 0, {}},
    {"object without Surface routines", blank, 0, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t before = imageCount();
    CallTrace::clear();
    EXPECT_EQ(images::createImageFromSurfaceObject(services(), c.object, c.image), 0);
    EXPECT_EQ(CallTrace::calls(), c.calls);
    EXPECT_EQ(imageCount(), before);
  }
}

TEST_F(ImagesTest, FreeLoadedImageFreesEveryCopyOfTheIdThenReportsIt) {
  const Picture p = testimages::pattern(1, 1, false, 1);
  const uint16_t a = ombrix_hsvc2_bank_add_image(bank, 1, 1, p.rgba.data(), 0);
  const uint16_t b = ombrix_hsvc2_bank_add_image(bank, 1, 1, p.rgba.data(), 0);
  const uint16_t editor = ombrix_hsvc2_bank_add_image(bank, 1, 1, p.rgba.data(), 0);
  // The id a stands here three times, with b between the copies, so erasing must neither skip a
  // neighbour nor drop b.
  images::LoadedImages loaded = {a, b, a, a};
  // Each release is reported after its image was freed and erased from the list.
  std::vector<std::string> released;
  // Captures the list by reference and so sees its length at the moment of each report: 3, 2 and 1
  // entries left out of 4.
  auto report = [&](uint16_t id) {
    released.push_back(std::to_string(id) + " after " + std::to_string(ombrix_hsvc2_log_size()) + " calls, " +
                       std::to_string(loaded.size()) + " left");
  };
  CallTrace::clear();
  EXPECT_TRUE(images::freeLoadedImage(services(), loaded, a, report));
  const std::string ia = std::to_string(a);
  EXPECT_EQ(CallTrace::calls(), (std::vector<std::string>{"163 image=" + ia, "163 image=" + ia, "163 image=" + ia}));
  EXPECT_EQ(released, (std::vector<std::string>{ia + " after 1 calls, 3 left", ia + " after 2 calls, 2 left",
                                                ia + " after 3 calls, 1 left"}));
  EXPECT_EQ(loaded, images::LoadedImages{b});

  // Neither id is in the list: editor is a real image of the bank that was not loaded at run time,
  // and 0 is no image. Both must return false without a free or a report.
  for (uint16_t other : {editor, uint16_t(0)}) {
    SCOPED_TRACE(other);
    released.clear();
    CallTrace::clear();
    EXPECT_FALSE(images::freeLoadedImage(services(), loaded, other, report));
    EXPECT_TRUE(CallTrace::calls().empty());
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(loaded, images::LoadedImages{b});
  }
  // The size query doubles as a test that the image still exists; the sizes themselves are not
  // wanted.
  EXPECT_NE(ombrix_hsvc2_bank_image_size(bank, editor, nullptr, nullptr), 0);
  EXPECT_NE(ombrix_hsvc2_bank_image_size(bank, b, nullptr, nullptr), 0);
}

// A Surface object's routines are never taken from one of our own modules, known by
// their file names.
TEST(OwnModules, FileNamesOfTheFivePlugInsAreOurs) {
  // Only the part after the last slash or backslash counts, without its extension, and it must
  // match a whole name: ombrix_cam and ombrix_cameras both fail, as does a directory called
  // ombrix_camera. Upper case matches only when ignoreCase is set.
  const struct {
    const char* path;
    bool ignoreCase;
    bool own;
  } cases[] = {
      {"/opt/frame/ombrix_camera.so", false, true},
      {"C:\\Game\\Extensions\\ombrix_primitive.dll", true, true},
      {"ombrix_water", false, true},
      {"./ombrix_sky.so", false, true},
      {"Z:\\x\\OMBRIX_MATERIALS.DLL", true, true},
      {"OMBRIX_MATERIALS.so", false, false},
      {"/usr/lib/surface.so", false, false},
      {"C:\\Game\\robustness_tests.exe", true, false},
      {"ombrix_cameras.dll", true, false},
      {"ombrix_cam.dll", true, false},
      {"/ombrix_camera/host.so", false, false},
      {"", false, false},
      {nullptr, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path != nullptr ? c.path : "(null)");
    EXPECT_EQ(images::isOwnModuleFileName(c.path, c.ignoreCase), c.own);
  }
}

}  // namespace
}  // namespace ombrix
