// The seven faces and their loads, destruction, and EnumElts. Each test runs its rows
// over every face of the face table.
#include <algorithm>

#include "tests/sky/sky_fixture.h"

namespace ombrix::skytest {
namespace {

using sky::Face;
using sky::kFaces;
using testimages::Picture;

// Image ids are listed in the order their loads made them, not sorted, so this has to be a linear
// search.
bool contains(const images::LoadedImages& list, uint16_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Gives each test a picture file and a Surface object with one usable and one unusable image. The
// loads go through the action numbers in a face's row, so one test body can run over the whole
// face table.
class SkyFaces : public SkyTest {
 protected:
  SkyFaces() {
    // Image 0 gets the pixels of the second picture, while image 1 has no size and no pixels,
    // which makes it a valid index whose load fails. With two images in the object, -1 and 2 are
    // the nearest indices outside the range.
    ombrix_hsvc2_surface_make(surfaces[0], shown.width, shown.height, shown.rgba.data(), 1);
    ombrix_hsvc2_surface_make(surfaces[1], 0, 0, nullptr, 0);  // HSVC2_610 answers 0
    surfaceObject = host.createSurface({surfaces[0], surfaces[1]});
  }
  ~SkyFaces() override {
    // The storage is raw bytes with no destructor of its own, so what the constructor made in it
    // has to be released by hand. This body runs before the base class destroys the host and the
    // bank.
    for (auto& storage : surfaces) HSVC2_286(storage);
  }
  int32_t surfaceFixedValue() { return host.fixedValue(surfaceObject); }
  // Reaches the face's id through the pointer to member in its row. The result refers into the
  // live record, so tests copy it before a further load changes it.
  uint16_t& faceOf(SkyRunData& s, const Face& f) { return s.*f.runField; }
  void loadFile(SkyRunData& s, const Face& f, const std::string& file) { act(s, f.fileAction, {file}); }
  // Takes a fixed value rather than a pointer, so that a test can also pass a number that names no
  // object.
  void loadSurface(SkyRunData& s, const Face& f, int32_t fixedValue, int32_t image) {
    act(s, f.surfaceAction, {fixedValue, image});
  }

  // The two pictures have six pixels each but exchanged sides, 3 by 2 and 2 by 3, so a copy that
  // mixed up width and height would show in the size checks.
  Picture picture = testimages::pattern(3, 2, false, 5);
  Picture shown = testimages::pattern(2, 3, true, 60);
  std::string file = testimages::writePng("face.png", picture);
  alignas(8) unsigned char surfaces[2][16];
  HostHeader* surfaceObject = nullptr;
};

// A reload frees that face's created image only, tells the engine (ReleaseImage with the
// old id after the image was freed and before the new one is made) and ends with one
// UpdateSky after the new image was made.
TEST_F(SkyFaces, AReloadFreesOnlyThatFacesImage) {
  SkyRunData& s = createSky();
  RecordingEngine& e = addEngine();
  attach(s, e);
  uint16_t ids[sky::kFaceCount];
  // The first round fills the faces and fixes the starting point: seven ids, listed in load order,
  // which here is face order.
  for (int f = 0; f < sky::kFaceCount; ++f) {
    loadFile(s, kFaces[f], file);
    ids[f] = faceOf(s, kFaces[f]);
    ASSERT_NE(ids[f], 0) << kFaces[f].name;
  }
  EXPECT_EQ(*s.loadedImages, images::LoadedImages(std::begin(ids), std::end(ids)));

  std::vector<std::pair<std::string, int32_t>> seenAt;  // command, HSVC2 calls made before it
  // The handler runs long after this loop has ended, so it captures the code by value; a reference
  // to the loop variable would dangle.
  for (EngineCommand code : {EngineCommand::ReleaseImage, EngineCommand::UpdateSky})
    e.onCommand(code, [&, code](const EngineMessage&, EngineReply*) {
      seenAt.emplace_back(std::string(engine::commandName(code)), ombrix_hsvc2_log_size());
    });
  for (int f = 0; f < sky::kFaceCount; ++f) {
    const Face& face = kFaces[f];
    SCOPED_TRACE(face.name);
    clearRecords();
    seenAt.clear();
    loadFile(s, face, file);
    const uint16_t fresh = faceOf(s, face);
    EXPECT_NE(fresh, 0);
    // The replacement must have an id of its own, or the two bank checks that follow, one for the
    // old image and one for the new, would contradict each other.
    EXPECT_NE(fresh, ids[f]);
    EXPECT_FALSE(bank.has(ids[f]));
    EXPECT_TRUE(bank.has(fresh));
    ASSERT_EQ(names(e), (std::vector<std::string>{"ReleaseImage", "UpdateSky"}));
    EXPECT_EQ(e.commands()[0].message.imageHandle, ids[f]);
    EXPECT_EQ(e.commands()[0].message.ref84, ref(e.runData()));
    const std::vector<std::string> log = hsvc2Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "163 image=" + std::to_string(ids[f]));
    EXPECT_EQ(log[1], "264");
    EXPECT_EQ(log.back(), "286");
    // ReleaseImage must see one call, the freeing of the old image at the head of the log.
    // UpdateSky must see the full log, including the closing 286, so the engine hears of the new
    // image once the load has finished.
    EXPECT_EQ(seenAt,
              (std::vector<std::pair<std::string, int32_t>>{{"ReleaseImage", 1}, {"UpdateSky", int32_t(log.size())}}));
    // Later rounds compare against the current ids. In round 2, for example, faces 0 to 2 must
    // hold their reloaded images and faces 3 to 6 still those of the first round.
    ids[f] = fresh;
    for (int g = 0; g < sky::kFaceCount; ++g) {
      EXPECT_EQ(faceOf(s, kFaces[g]), ids[g]) << kFaces[g].name;
      EXPECT_TRUE(bank.has(ids[g])) << kFaces[g].name;
    }
    // A list that kept the old id beside the new one would hold eight entries. Where the new id
    // stands in the list is left open.
    EXPECT_EQ(s.loadedImages->size(), 7u);
    EXPECT_TRUE(contains(*s.loadedImages, fresh));
  }
}

TEST_F(SkyFaces, ASurfaceObjectImageIsCopiedIntoTheFace) {
  SkyRunData& s = createSky();
  for (const Face& face : kFaces) {
    SCOPED_TRACE(face.name);
    loadSurface(s, face, surfaceFixedValue(), 0);
    const uint16_t id = faceOf(s, face);
    ASSERT_NE(id, 0);
    int32_t w = 0, h = 0;
    ASSERT_NE(ombrix_hsvc2_bank_image_size(bank.id, id, &w, &h), 0);
    EXPECT_EQ(w, shown.width);
    EXPECT_EQ(h, shown.height);
    EXPECT_EQ(std::memcmp(ombrix_hsvc2_bank_image_pixels(bank.id, id), shown.rgba.data(), shown.rgba.size()), 0);
    EXPECT_TRUE(contains(*s.loadedImages, id));
  }
  // The loads all name the same surface image, yet seven entries are expected, so the faces don't
  // share one bank image.
  EXPECT_EQ(s.loadedImages->size(), 7u);
}

// A failed load releases the face's created image all the same, leaves the face at 0
// and still sends UpdateSky.
TEST_F(SkyFaces, AFailedLoadLeavesTheFaceEmpty) {
  const std::string corrupt = testimages::writeGarbage("corrupt.png");
  // The slash, 300 letters and the extension make a name of 305 characters.
  const std::string tooLong = "/" + std::string(300, 'x') + ".png";
  struct Case {
    const char* name;
    std::optional<std::string> file;  // a file load, else a Surface object load
    bool unknownObject;
    int32_t image;
  };
  // clang-format off
  const Case cases[] = {
    {"missing file", "/nonexistent/sky.png", false, 0},
    {"corrupt file", corrupt, false, 0},
    {"name too long", tooLong, false, 0},
    {"empty name", "", false, 0},
    {"image -1", std::nullopt, false, -1},
    {"image = count", std::nullopt, false, 2},
    {"unusable surface", std::nullopt, false, 1},
    {"no object with that fixed value", std::nullopt, true, 0},
  };
  // clang-format on
  SkyRunData& s = createSky();
  RecordingEngine& e = addEngine();
  attach(s, e);
  for (const Face& face : kFaces) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(face.name) + ", " + c.name);
      // The previous row left this face at 0, so a good load has to come first; without it there
      // would be no created image to release and no ReleaseImage to expect.
      loadFile(s, face, file);
      const uint16_t created = faceOf(s, face);
      ASSERT_NE(created, 0);
      // Counted after the good load, so the failing one must lower it by exactly one. A bank image
      // left behind by the failed attempt would spoil the count even if the face read 0.
      const int32_t imagesBefore = ombrix_hsvc2_bank_image_count(bank.id);
      clearRecords();
      // The optional is tested for presence, not content, so the row with the empty name still
      // goes to the file load.
      if (c.file) loadFile(s, face, *c.file);
      else loadSurface(s, face, c.unknownObject ? 0x7FFF0000 : surfaceFixedValue(), c.image);
      EXPECT_EQ(faceOf(s, face), 0);
      EXPECT_FALSE(bank.has(created));
      EXPECT_EQ(ombrix_hsvc2_bank_image_count(bank.id), imagesBefore - 1);
      // The list can be empty here because earlier rows and faces also ended with their created
      // image freed.
      EXPECT_TRUE(s.loadedImages->empty());
      ASSERT_EQ(names(e), (std::vector<std::string>{"ReleaseImage", "UpdateSky"}));
      EXPECT_EQ(e.commands()[0].message.imageHandle, created);
    }
  }
}

// Images the editor stored belong to the game: a load never frees them, whether it
// succeeds or fails, and neither does destruction.
TEST_F(SkyFaces, EditorImagesAreNeverFreed) {
  SkyEditData ed = defaultEditData();
  uint16_t editor[sky::kFaceCount];
  for (int f = 0; f < sky::kFaceCount; ++f) {
    // The editor's images must be in the bank before the sky is created, since creation takes over
    // their ids from the edit data.
    editor[f] = bank.add(testimages::pattern(1, 1, false, uint8_t(f)));
    ed.*kFaces[f].editField = editor[f];
  }
  SkyRunData& s = createSky(ed);
  RecordingEngine& e = addEngine();
  attach(s, e);
  for (int f = 0; f < sky::kFaceCount; ++f) {
    const Face& face = kFaces[f];
    SCOPED_TRACE(face.name);
    clearRecords();
    // As long as no load has succeeded, the face keeps the editor's id through both kinds of
    // failure, and the engine gets an UpdateSky without a ReleaseImage.
    loadFile(s, face, "/nonexistent/sky.png");
    EXPECT_EQ(faceOf(s, face), editor[f]);
    loadSurface(s, face, surfaceFixedValue(), -1);
    EXPECT_EQ(faceOf(s, face), editor[f]);
    EXPECT_EQ(names(e), (std::vector<std::string>{"UpdateSky", "UpdateSky"}));
    loadFile(s, face, file);
    const uint16_t created = faceOf(s, face);
    EXPECT_NE(created, editor[f]);
    EXPECT_EQ(e.count(EngineCommand::ReleaseImage), 0u);
    // Freeing the created image empties the face: the editor image does not come back.
    loadSurface(s, face, surfaceFixedValue(), 2);
    EXPECT_EQ(faceOf(s, face), 0);
    EXPECT_EQ(e.count(EngineCommand::ReleaseImage), 1u);
    EXPECT_TRUE(bank.has(editor[f]));
  }
  clearRecords();
  host.destroy(&s);
  for (int f = 0; f < sky::kFaceCount; ++f) EXPECT_TRUE(bank.has(editor[f])) << kFaces[f].name;
  // The loop freed the created images and left the faces at 0, so destruction has nothing of its
  // own to free and must make no HSVC2 call.
  EXPECT_TRUE(hsvc2Log().empty());
}

TEST_F(SkyFaces, OverlayRowsChangeNothingAndSendNothing) {
  SkyRunData& s = createSky();
  RecordingEngine& e = addEngine();
  attach(s, e);
  // One face gets a created image first, so that the record compared below holds something an
  // overlay action could disturb.
  loadFile(s, kFaces[0], file);
  for (const Face& face : kFaces) {
    SCOPED_TRACE(face.name);
    // A byte copy of the whole record catches a change in any field, not just in the face's own.
    unsigned char before[sizeof(SkyRunData)];
    std::memcpy(before, &s, sizeof before);
    clearRecords();
    const host::Call call = host.action(&s, face.overlayAction, {});
    EXPECT_TRUE(call.ok());
    EXPECT_EQ(call.fetched, 0);
    EXPECT_EQ(std::memcmp(before, &s, sizeof before), 0);
    EXPECT_TRUE(e.commands().empty());
    EXPECT_TRUE(hsvc2Log().empty());
  }
}

// Destruction: RemoveNode to a live engine, then every created image freed in list
// order, each followed by its ReleaseImage; with the engine gone or never there, the
// images are freed and nothing is sent.
TEST_F(SkyFaces, DestructionFreesEveryCreatedImage) {
  enum class Link { Live, Dead, None };
  for (Link link : {Link::Live, Link::Dead, Link::None}) {
    SCOPED_TRACE(int(link));
    SkyRunData& s = createSky();
    RecordingEngine& e = addEngine();
    if (link != Link::None) attach(s, e);
    // The loads run in the order 6, 0, 2, so that list order differs from face order and the
    // expected frees can tell the two apart.
    loadFile(s, kFaces[6], file);
    loadFile(s, kFaces[0], file);
    loadSurface(s, kFaces[2], surfaceFixedValue(), 0);
    // The list and the node handle belong to the sky, so both are copied before it is destroyed.
    const images::LoadedImages created = *s.loadedImages;
    ASSERT_EQ(created, (images::LoadedImages{s.dome, s.top, s.left}));
    const int32_t handle = s.nodeHandle;
    if (link == Link::Dead) e.destroy();
    std::vector<int32_t> callsBefore;
    e.onCommand(EngineCommand::RemoveNode,
                [&](const EngineMessage&, EngineReply*) { callsBefore.push_back(ombrix_hsvc2_log_size()); });
    e.onCommand(EngineCommand::ReleaseImage,
                [&](const EngineMessage&, EngineReply*) { callsBefore.push_back(ombrix_hsvc2_log_size()); });
    clearRecords();
    host.destroy(&s);

    std::vector<std::string> frees;
    for (uint16_t id : created) {
      frees.push_back("163 image=" + std::to_string(id));
      EXPECT_FALSE(bank.has(id));
    }
    EXPECT_EQ(hsvc2Log(), frees);
    if (link == Link::Live) {
      ASSERT_EQ(names(e), (std::vector<std::string>{"RemoveNode", "ReleaseImage", "ReleaseImage", "ReleaseImage"}));
      EXPECT_EQ(e.commands()[0].message.ref84, ref(e.runData()));
      EXPECT_EQ(e.commands()[0].message.ref88, handle);
      for (size_t i = 0; i < created.size(); ++i) {
        EXPECT_EQ(e.commands()[i + 1].message.imageHandle, created[i]);
        EXPECT_EQ(e.commands()[i + 1].message.ref84, ref(e.runData()));
      }
      // RemoveNode comes before the first free. The three ReleaseImage commands then see 1, 2 and
      // 3 calls, so each follows its own image's free and not the whole batch.
      EXPECT_EQ(callsBefore, (std::vector<int32_t>{0, 1, 2, 3}));
    } else {
      EXPECT_TRUE(e.commands().empty());
    }
    EXPECT_EQ(RecordingEngine::strayCommands(), 0);
  }
}

// EnumElts hands the seven EditData ids to the host by address, in face order; when
// the enumerate routine fails, undo runs for that id and every one before it, latest
// first, and the failure comes back.
struct EnumTrace {
  // The two routines are passed as plain function pointers and can't carry state, so the trace is
  // static and the test has to reset it before each call.
  static inline std::vector<std::string> calls;
  static inline int failAt = 0;
  static inline const unsigned char* base = nullptr;
  static std::string entry(const char* what, uint16_t* id, int32_t zero, int32_t p1, int32_t p2) {
    // The offset into the edit data shows which field's address was passed, and wrong extra
    // arguments add text that no expected entry has.
    const long offset = reinterpret_cast<const unsigned char*>(id) - base;
    return std::string(what) + " " + std::to_string(offset) + " id=" + std::to_string(*id) +
           (zero == 0 && p1 == 111 && p2 == -222 ? "" : " bad arguments");
  }
  static int32_t OMBRIX_STDCALL enumerate(uint16_t* id, int32_t zero, int32_t p1, int32_t p2) {
    calls.push_back(entry("enumerate", id, zero, p1, p2));
    *id = uint16_t(*id + 1000);  // the host may rewrite the id in place
    // The count includes the call just recorded, so the first call is number 1 and a failAt of 0
    // never matches.
    return int(calls.size()) == failAt ? 77 : 0;
  }
  static int32_t OMBRIX_STDCALL undo(uint16_t* id, int32_t zero, int32_t p1, int32_t p2) {
    calls.push_back(entry("undo", id, zero, p1, p2));
    return 0;
  }
};

TEST_F(SkyTest, EnumEltsUndoesLatestFirstOnFailure) {
  auto enumElts = reinterpret_cast<EnumEltsEntry*>(lib.symbol("EnumElts"));
  ASSERT_NE(enumElts, nullptr);
  // The trace prints offsets in decimal, so the first field appears as 22 and the others follow
  // two bytes apart.
  const int offsets[] = {0x16, 0x18, 0x1A, 0x1C, 0x1E, 0x20, 0x22};
  auto enumerated = [&](int i) { return "enumerate " + std::to_string(offsets[i]) + " id=" + std::to_string(i + 1); };
  auto undone = [&](int i) { return "undo " + std::to_string(offsets[i]) + " id=" + std::to_string(i + 1001); };
  struct Case {
    int failAt;
    int32_t result;
  };
  for (const Case& c : {Case{0, 0}, Case{3, 77}, Case{7, 77}, Case{1, 77}}) {
    SCOPED_TRACE(c.failAt);
    // Filled afresh for each row, because the enumerate routine rewrites the ids it is given.
    SkyEditData ed{};
    for (int i = 0; i < 7; ++i) ed.*kFaces[i].editField = uint16_t(i + 1);
    EnumTrace::calls.clear();
    EnumTrace::failAt = c.failAt;
    EnumTrace::base = reinterpret_cast<const unsigned char*>(&ed);
    EXPECT_EQ(enumElts(nullptr, &ed, &EnumTrace::enumerate, &EnumTrace::undo, 111, -222), c.result);
    std::vector<std::string> expected;
    const int reached = c.failAt == 0 ? 7 : c.failAt;
    // With failAt 3 the expected trace is enumerate at 22, 24 and 26 with ids 1, 2 and 3, then
    // undo at 26, 24 and 22 with ids 1003, 1002 and 1001. The undo entries show the rewritten ids,
    // and the failing one is undone too.
    for (int i = 0; i < reached; ++i) expected.push_back(enumerated(i));
    if (c.failAt != 0)
      for (int i = c.failAt - 1; i >= 0; --i) expected.push_back(undone(i));
    EXPECT_EQ(EnumTrace::calls, expected);
  }
}

}  // namespace
}  // namespace ombrix::skytest
