// What each of the five deliverables tells the host about itself, and the part of
// an object's life that is the same in all of them, seen through their exports; on
// Windows also what their file properties show. With OMBRIX_DELIVERABLES naming a
// folder, the DLLs of that name in it are tested instead of the build's (the package's
// test so tests the unpacked ones).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "framework/params.h"
#include "host/host.h"

namespace {
using namespace ombrix;
using ombrix::host::Host;

struct Deliverable {
  const char* built;  // the build's library
  uint32_t identifier;
  uint16_t editDataSize;
  uint32_t objectFlags;
  int32_t runDataSize;
  uint16_t conditions, actions, expressions;
  int32_t handleResult;
  size_t cursorOffset;  // where the RunData keeps the address of the object's ParamCursor
  // The header's width and height after creation from a zero EditData; none for the
  // objects that leave them to the host.
  std::optional<std::pair<int32_t, int32_t>> size;
  const char* object;  // what its file properties call it

  std::string library() const { return fromFolder(built); }

  // The file of that name in the folder OMBRIX_DELIVERABLES names (or in `below` it),
  // or the one given.
  static std::string fromFolder(const std::string& file, const std::string& below = "") {
    const char* folder = std::getenv("OMBRIX_DELIVERABLES");
    if (folder == nullptr || *folder == 0) return file;
    return std::string(folder) + "/" + below + file.substr(file.find_last_of("/\\") + 1);
  }
};

constexpr std::nullopt_t kHostsSize = std::nullopt;

// clang-format off
const Deliverable kDeliverables[] = {
  //  library              identifier   EditData  flags   RunData  cond  act  exp  handle  cursor  width, height  object
  {OMBRIX_MATERIALS_LIBRARY, 0x49524D41, 1072,    0x901,  396,     19,   236, 52,  1,      360,    kHostsSize,    "material cache"},
  {OMBRIX_CAMERA_LIBRARY,    0x49524341, 136,     0x910,  1036,    12,   56,  60,  0,      636,    {{0, 0}},      "camera"},
  {OMBRIX_PRIMITIVE_LIBRARY, 0x49525052, 176,     0x911,  904,     13,   61,  59,  2,      636,    {{32, 32}},    "primitive shape"},
  {OMBRIX_WATER_LIBRARY,     0x49525741, 128,     0x901,  580,     13,   45,  43,  1,      360,    kHostsSize,    "water surface"},
  {OMBRIX_SKY_LIBRARY,       0x4952534B, 84,      0x901,  444,     3,    41,  10,  1,      360,    kHostsSize,    "sky"},
};
// clang-format on

TEST(Deliverables, TellTheHostTheirConstantsAndTables) {
  for (const Deliverable& d : kDeliverables) {
    SCOPED_TRACE(d.library());
    Host host;
    host.setErrorHandler([](const std::string& e) { ADD_FAILURE() << "host: " << e; });
    host::Plugin& lib = host.load(d.library());
    EXPECT_EQ(lib.dllMainResult(), 1);
    EXPECT_EQ(lib.runInfosResult(), 1);
    const RunInfos& info = lib.runInfos();
    EXPECT_EQ(info.identifier, d.identifier);
    EXPECT_EQ(info.editDataSize, d.editDataSize);
    EXPECT_EQ(info.objectFlags, d.objectFlags);
    EXPECT_EQ(info.conditionCount, d.conditions);
    EXPECT_EQ(info.actionCount, d.actions);
    EXPECT_EQ(info.expressionCount, d.expressions);
    EXPECT_EQ(info.version, 100);
    EXPECT_EQ(lib.runInfosBytes()[25], host::Plugin::kRunInfosPoison) << "byte 25 is the host's";
    EXPECT_EQ(info.zero26, 0);
    EXPECT_EQ(info.one32, 1);
    // Every entry up to the count holds a routine, and a 0 entry ends each table.
    for (int i = 0; i < d.conditions; ++i) EXPECT_NE(info.conditions[i], nullptr) << "condition " << i;
    for (int i = 0; i < d.actions; ++i) EXPECT_NE(info.actions[i], nullptr) << "action " << i;
    for (int i = 0; i < d.expressions; ++i) EXPECT_NE(info.expressions[i], nullptr) << "expression " << i;
    EXPECT_EQ(info.conditions[d.conditions], nullptr);
    EXPECT_EQ(info.actions[d.actions], nullptr);
    EXPECT_EQ(info.expressions[d.expressions], nullptr);

    // Asked again, into a record poisoned otherwise, it reports the same.
    auto getRunObjectInfos = reinterpret_cast<GetRunObjectInfosEntry*>(lib.symbol("GetRunObjectInfos"));
    ASSERT_NE(getRunObjectInfos, nullptr);
    uint8_t again[sizeof(RunInfos)];
    std::memset(again, 0x3C, sizeof again);
    EXPECT_EQ(getRunObjectInfos(nullptr, again), 1);
    std::array<uint8_t, sizeof(RunInfos)> expected = lib.runInfosBytes();
    expected[25] = 0x3C;
    EXPECT_EQ(0, std::memcmp(again, expected.data(), sizeof again));

    auto dataSize = reinterpret_cast<GetRunObjectDataSizeEntry*>(lib.symbol("GetRunObjectDataSize"));
    ASSERT_NE(dataSize, nullptr);
    EXPECT_EQ(dataSize(nullptr, nullptr), d.runDataSize);
  }
}

TEST(Deliverables, ObjectsGetTheirPlaceAndCursorAndAnswerTheHandlerTheSameEveryCall) {
  for (const Deliverable& d : kDeliverables) {
    SCOPED_TRACE(d.library());
    Host host;
    host.setErrorHandler([](const std::string& e) { ADD_FAILURE() << "host: " << e; });
    host.setClientSize(640, 480);
    host::Plugin& lib = host.load(d.library());
    HostHeader* object = host.create(lib, {.x = 31, .y = -12});
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(host.runDataSize(object), d.runDataSize);
    // The host leaves the header's place to CreateRunObject (host::Host::kUnplaced).
    EXPECT_EQ(object->x, 31);
    EXPECT_EQ(object->y, -12);
    if (d.size) {
      EXPECT_EQ(object->width, d.size->first);
      EXPECT_EQ(object->height, d.size->second);
    }
    ParamCursor* cursor = nullptr;
    std::memcpy(&cursor, reinterpret_cast<const uint8_t*>(object) + d.cursorOffset, sizeof cursor);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->object, object);
    EXPECT_NE(cursor->fetch, nullptr);

    auto handle = reinterpret_cast<HandleRunObjectEntry*>(lib.symbol("HandleRunObject"));
    ASSERT_NE(handle, nullptr);
    for (int call = 0; call < 3; ++call) EXPECT_EQ(handle(object), d.handleResult) << "call " << call;
    // Destruction frees the cursor: the sanitizer build reports a leak otherwise.
    host.destroy(object);
  }
}

#ifdef _WIN32
// The version resource of a module, read as the system's file properties read it.
struct VersionInfo {
  std::vector<char> data;
  explicit VersionInfo(const std::string& file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
    if (size == 0) return;
    data.resize(size);
    if (!GetFileVersionInfoA(file.c_str(), 0, size, data.data())) data.clear();
  }
  std::string text(const char* name) const {
    void* value = nullptr;
    UINT length = 0;
    const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (data.empty() || !VerQueryValueA(data.data(), key.c_str(), &value, &length) || length == 0) return "<none>";
    return std::string(static_cast<const char*>(value), length - 1);
  }
  uint32_t fileVersion() const {  // major << 16 | minor, from the fixed part
    void* value = nullptr;
    UINT length = 0;
    if (data.empty() || !VerQueryValueA(data.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
      return 0;
    return static_cast<const VS_FIXEDFILEINFO*>(value)->dwFileVersionMS;
  }
};

std::string fileName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

void expectVersionResource(const std::string& file, const std::string& object) {
  SCOPED_TRACE(file);
  const VersionInfo info(file);
  ASSERT_FALSE(info.data.empty()) << "no version resource";
  EXPECT_EQ(info.text("FileVersion"), OMBRIX_VERSION);
  EXPECT_EQ(info.text("ProductVersion"), OMBRIX_VERSION);
  EXPECT_EQ(info.fileVersion(), uint32_t(OMBRIX_VERSION_MAJOR << 16 | OMBRIX_VERSION_MINOR));
  EXPECT_EQ(info.text("ProductName"), OMBRIX_PRODUCT);
  EXPECT_EQ(info.text("LegalCopyright"), OMBRIX_COPYRIGHT);
  EXPECT_EQ(info.text("OriginalFilename"), fileName(file));
  EXPECT_NE(info.text("FileDescription").find(object), std::string::npos) << info.text("FileDescription");
}

TEST(Deliverables, ShowTheProjectsVersionInTheirFileProperties) {
  for (const Deliverable& d : kDeliverables) expectVersionResource(d.library(), d.object);
  expectVersionResource(Deliverable::fromFolder(OMBRIX_PLAYER_PROGRAM, "player/"), "scene player");
  expectVersionResource(Deliverable::fromFolder(OMBRIX_PLAYER_SERVICES, "player/"), "stand-in for the host services");
}
#endif

}  // namespace
