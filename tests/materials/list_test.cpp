// The material list, its handles, creation from the EditData and render state.
#include "fixture.h"

namespace materials_test {
namespace {

TEST_F(MaterialsTest, CreationCopiesTheStoredMaterials) {
  std::vector<MaterialRecord> stored{storedMaterial("stone"), storedMaterial("grass")};
  // What the editor may leave behind: text addresses, wrong index and owner.
  stored[0].vertexShaderText = reinterpret_cast<char*>(0x1234);
  stored[0].pixelShaderText = reinterpret_cast<char*>(0x5678);
  stored[1].index = 77;
  stored[1].owner = reinterpret_cast<void*>(0x9999);
  stored[1].textureImage[2] = 41;
  HostHeader* cache = createCache(stored);
  MaterialsRunData& c = rd(cache);
  EXPECT_NE(c.shaderCallback, nullptr);  // the engine calls it: see the callback tests
  EXPECT_EQ(c.textureEngine, nullptr);
  ASSERT_EQ(exprInt(cache, ace::kCount), 2);
  EXPECT_EQ(material(cache, 0).vertexShaderText, nullptr);
  EXPECT_EQ(material(cache, 0).pixelShaderText, nullptr);
  EXPECT_EQ(exprText(cache, ace::kName, {0}), "stone");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(material(cache, i).index, i);
    EXPECT_EQ(material(cache, i).owner, cache);
  }
  EXPECT_EQ(exprText(cache, ace::kName, {1}), "grass");
  EXPECT_EQ(material(cache, 1).textureImage[2], 41);  // the game's image, kept as stored
  host.destroy(cache);
  EXPECT_EQ(countEntries(hsvc2Log(), "163 image=41"), 0);  // and never freed
}

// Every text field of a stored material reads back inside the field, whatever the
// editor left in it: one filled to its last byte loses that byte to the zero, and the
// longest text the field holds comes back whole.
TEST_F(MaterialsTest, StoredTextsEndInsideTheirFields) {
  for (const TextField& f : kTextFields) {
    SCOPED_TRACE(f.name);
    std::vector<MaterialRecord> stored{storedMaterial("full"), storedMaterial("longest")};
    const std::span<char> full = f.in(stored[0]), longest = f.in(stored[1]);
    std::fill(full.begin(), full.end(), 'x');
    std::fill(longest.begin(), longest.end() - 1, 'y');
    longest.back() = '\0';
    HostHeader* cache = createCache(stored);
    EXPECT_EQ(readText(cache, 0, f), std::string(full.size() - 1, 'x'));
    EXPECT_EQ(readText(cache, 1, f), std::string(longest.size() - 1, 'y'));
    host.destroy(cache);
  }
}

TEST_F(MaterialsTest, EmptyCacheHasNoMaterial) {
  HostHeader* cache = createCache();
  EXPECT_EQ(exprInt(cache, ace::kCount), 0);
  // A missing material reads as -1 here and in the name lookup, unlike the number expressions for
  // material state, which give 0.
  EXPECT_EQ(exprInt(cache, ace::kGetMaterial, {0}), -1);
  EXPECT_EQ(exprInt(cache, ace::kIndexOf, {"m0"}), -1);
}

TEST_F(MaterialsTest, NewMaterialReadsBackTheDefaults) {
  HostHeader* cache = cacheWith(1);
  // clang-format off
  struct Case { int expression; int32_t expected; } cases[] = {
    {ace::kType, 0}, {ace::slotExpression(0, 0), 9}, {ace::slotExpression(3, 0), 9}, {33, 4}, {34, 1}, {35, 1},
    {27, 0xFFFFFF}, {28, 0xFFFFFF}, {29, 0xFFFFFF}, {30, 0}, {39, 0}, {41, 0},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("expression " + std::to_string(c.expression));
    EXPECT_EQ(exprInt(cache, c.expression, {0}), c.expected);
  }
  EXPECT_EQ(exprFloat(cache, 32, {0}), 1.0f);
  EXPECT_EQ(exprText(cache, ace::kVertexEntryPoint, {0}), "main");
  EXPECT_EQ(exprText(cache, ace::kPixelEntryPoint, {0}), "main");
  EXPECT_EQ(exprText(cache, ace::kName, {0}), "m0");
  // Conditions 5 to 17: masks, backface culling, Gouraud shading, lighting and Z write on.
  const bool onByDefault[] = {true, true, true, true, false, true, false, true, true, false, false, false, true};
  for (int n = 5; n <= 17; ++n) {
    SCOPED_TRACE("condition " + std::to_string(n));
    // The table starts at condition 5, so condition 17 reads entry 12, the last of 13.
    EXPECT_EQ(cond(cache, n, {0}), onByDefault[n - 5]);
  }
  EXPECT_EQ(material(cache, 0).owner, cache);
}

TEST_F(MaterialsTest, AddingAndLookingUpByName) {
  HostHeader* cache = cacheWith(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(material(cache, i).index, i);
  EXPECT_EQ(exprInt(cache, ace::kIndexOf, {"m1"}), 1);
  act(cache, ace::kSetName, {2, "m1"});
  EXPECT_EQ(exprInt(cache, ace::kIndexOf, {"m1"}), 1);   // the lower of two equal names
  EXPECT_EQ(exprInt(cache, ace::kIndexOf, {"M1"}), -1);  // byte for byte
  EXPECT_EQ(exprInt(cache, ace::kIndexOf, {"m"}), -1);
  EXPECT_EQ(exprText(cache, ace::kName, {-1}), "");
  EXPECT_EQ(exprText(cache, ace::kName, {3}), "");
}

// A name longer than the field holds is cut to 127 characters; the material is still added.
TEST_F(MaterialsTest, LongNamesAreCut) {
  HostHeader* cache = createCache();
  act(cache, ace::kAdd, {std::string(300, 'a')});
  EXPECT_EQ(exprInt(cache, ace::kCount), 1);
  EXPECT_EQ(exprText(cache, ace::kName, {0}), std::string(127, 'a'));
  // 128 characters is the shortest name that does not fit, since the terminator takes the last
  // byte.
  act(cache, ace::kSetName, {0, std::string(128, 'b')});
  EXPECT_EQ(exprText(cache, ace::kName, {0}), std::string(127, 'b'));
  EXPECT_EQ(material(cache, 0).name[127], '\0');
}

// Handles are record addresses that nodes and the engine keep: adding never moves a
// record, removing shifts the list but not the records, and a removed record stays
// readable until the cache goes.
TEST_F(MaterialsTest, HandlesStayValidWhileTheCacheLives) {
  HostHeader* cache = cacheWith(3);
  const int32_t handles[] = {exprInt(cache, ace::kGetMaterial, {0}), exprInt(cache, ace::kGetMaterial, {1}),
                             exprInt(cache, ace::kGetMaterial, {2})};
  EXPECT_EQ(handles[1], ref(&material(cache, 1)));
  // A list that held its records by value would have to move them while growing; 200 additions
  // would then change the first three handles.
  for (int i = 0; i < 200; ++i) act(cache, ace::kAdd, {"more"});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(exprInt(cache, ace::kGetMaterial, {i}), handles[i]);
  act(cache, ace::kRemove, {0});
  EXPECT_EQ(exprInt(cache, ace::kGetMaterial, {0}), handles[1]);
  EXPECT_EQ(exprInt(cache, ace::kGetMaterial, {1}), handles[2]);
  // Removal rewrites the index inside each later record, so a handle taken earlier reports the new
  // place: the old material 1 is now 0.
  EXPECT_EQ(fromRef<MaterialRecord>(handles[1])->index, 0);
  EXPECT_EQ(fromRef<MaterialRecord>(handles[2])->index, 1);
  EXPECT_EQ(std::string(fromRef<MaterialRecord>(handles[0])->name), "m0");  // removed, still there
  act(cache, ace::kAdd, {"after"});
  // The new material must not take over the removed record's memory, or an old handle would
  // suddenly name "after".
  EXPECT_EQ(std::string(fromRef<MaterialRecord>(handles[0])->name), "m0");
}

TEST_F(MaterialsTest, RemovingShiftsTheLaterMaterials) {
  HostHeader* cache = cacheWith(3);
  const int32_t invalid[] = {-1, 3, 100};
  // Each of these calls must still succeed as an action; only the list stays as it was.
  for (int32_t index : invalid) act(cache, ace::kRemove, {index});
  EXPECT_EQ(exprInt(cache, ace::kCount), 3);
  // Gives the material shader texts first, so the removal also covers a record that has some.
  act(cache, ace::kShaderStrings, {0, "vs", "ps"});
  act(cache, ace::kRemove, {0});
  ASSERT_EQ(exprInt(cache, ace::kCount), 2);
  EXPECT_EQ(exprText(cache, ace::kName, {0}), "m1");
  EXPECT_EQ(exprText(cache, ace::kName, {1}), "m2");
  EXPECT_EQ(material(cache, 0).index, 0);
  EXPECT_EQ(material(cache, 1).index, 1);
  EXPECT_EQ(exprInt(cache, ace::kIndexOf, {"m2"}), 1);
}

TEST_F(MaterialsTest, CopyGivesTheDestinationFreshShaderTexts) {
  HostHeader* cache = cacheWith(3);
  act(cache, ace::kShaderStrings, {2, "vertex source", "pixel source"});
  // This is on by default, so finding condition 12 false in the destination later shows that the
  // setting was copied.
  act(cache, 171, {2, 0});  // Gouraud shading off by number
  const char* before = material(cache, 2).vertexShaderText;
  MaterialRecord snapshot = material(cache, 2);
  // Source and destination are the same record, so its texts must be duplicated before the old
  // ones are released. Released first, they would be gone before they could be read.
  act(cache, ace::kCopy, {2, 2});
  MaterialRecord& m = material(cache, 2);
  EXPECT_NE(m.vertexShaderText, before);
  EXPECT_EQ(exprText(cache, ace::kLoadedVertex, {2}), "vertex source");
  EXPECT_EQ(exprText(cache, ace::kLoadedPixel, {2}), "pixel source");
  // The two text addresses are expected to differ. Taking them over into the snapshot lets the
  // comparison below demand that every other byte, the index included, is unchanged.
  snapshot.vertexShaderText = m.vertexShaderText;
  snapshot.pixelShaderText = m.pixelShaderText;
  EXPECT_EQ(std::memcmp(&snapshot, &m, sizeof m), 0);

  // The parameters are source, then destination. Everything goes across except the index and the
  // text addresses: material 0 becomes a second "m2" but still knows its own place.
  act(cache, ace::kCopy, {2, 0});
  EXPECT_EQ(material(cache, 0).index, 0);
  EXPECT_EQ(exprText(cache, ace::kName, {0}), "m2");
  EXPECT_FALSE(cond(cache, 12, {0}));
  EXPECT_NE(material(cache, 0).vertexShaderText, material(cache, 2).vertexShaderText);
  EXPECT_EQ(exprText(cache, ace::kLoadedPixel, {0}), "pixel source");
  // A source without texts leaves none in the destination.
  act(cache, ace::kCopy, {1, 0});
  EXPECT_EQ(material(cache, 0).vertexShaderText, nullptr);
  EXPECT_EQ(material(cache, 0).pixelShaderText, nullptr);
}

TEST_F(MaterialsTest, CopyWithAnInvalidIndexChangesNothing) {
  HostHeader* cache = cacheWith(3);
  act(cache, ace::kSetType, {0, 5});
  std::vector<MaterialRecord> before;
  for (int i = 0; i < 3; ++i) before.push_back(material(cache, i));
  // Covers a bad destination, a bad source, and the pair 3 and 3, where equal indices must not
  // bypass the range check.
  const std::pair<int32_t, int32_t> cases[] = {{0, 5}, {5, 0}, {-1, 1}, {1, -1}, {3, 3}};
  for (auto [from, to] : cases) {
    SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
    act(cache, ace::kCopy, {from, to});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(&before[i], &material(cache, i), sizeof(MaterialRecord)), 0);
  }
}

TEST_F(MaterialsTest, TypeAndTypeData) {
  HostHeader* cache = cacheWith(1);
  // The type is kept as a signed 16-bit number: 70000 - 65536 = 4464, and 65535 comes back as -1.
  const std::pair<int32_t, int32_t> types[] = {{99, 99}, {70000, 4464}, {-2, -2}, {65535, -1}};
  for (auto [value, stored] : types) {
    act(cache, ace::kSetType, {0, value});
    EXPECT_EQ(exprInt(cache, ace::kType, {0}), stored) << value;
  }
  // 2.5 and -0.25 have exact float forms, so plain equality is enough.
  act(cache, ace::kSetTypeDataOne, {0, 2.5});
  act(cache, 6, {0, -0.25});
  EXPECT_EQ(exprFloat(cache, ace::kTypeData, {0}), 2.5f);
  EXPECT_EQ(exprFloat(cache, 6, {0}), -0.25f);
  EXPECT_EQ(exprFloat(cache, ace::kTypeData, {1}), 0.0f);
}

// Render state: the "%1" forms clamp, switches take any non-zero value as on, and every
// row of a material with an invalid index does nothing.
TEST_F(MaterialsTest, RenderStateRowsStoreWhatTheyRead) {
  HostHeader* cache = cacheWith(1);
  // clang-format off
  struct Case { int action; std::vector<Param> params; int expression; int32_t expected; } cases[] = {
    {140, {0, 11}, 33, 10},  {140, {0, -3}, 33, 0},   {140, {0, 7}, 33, 7},   {136, {0}, 33, 7},
    {147, {0, 6}, 34, 5},    {147, {0, -1}, 34, 0},   {144, {0}, 34, 3},      {146, {0}, 34, 5},
    {195, {0, 8}, 35, 7},    {195, {0, -8}, 35, 0},   {190, {0}, 35, 3},      {194, {0}, 35, 7},
    {206, {0, 4}, 39, 3},    {204, {0}, 39, 2},       {217, {0, 9}, 41, 7},   {215, {0}, 41, 6},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("action " + std::to_string(c.action));
    act(cache, c.action, c.params);
    EXPECT_EQ(exprInt(cache, c.expression, {0}), c.expected);
  }
  // clang-format off
  struct Switch { int action; std::vector<Param> params; int condition; bool expected; } switches[] = {
    {150, {0, 0}, 5, false}, {150, {0, 2}, 5, true},  {152, {0}, 6, false},  {151, {0}, 6, true},
    {155, {0}, 7, false},    {159, {0, -7}, 8, true}, {161, {0}, 9, true},   {160, {0}, 9, false},
    {164, {0}, 10, false},   {167, {0}, 11, true},    {170, {0}, 12, false}, {173, {0}, 13, false},
    {176, {0}, 14, true},    {179, {0}, 15, true},    {182, {0}, 16, true},  {185, {0}, 17, false},
    {186, {0, 5}, 17, true}, {197, {0}, 18, true},    {198, {0, 0}, 18, false},
      // clang-format on
  };
  for (const Switch& s : switches) {
    SCOPED_TRACE("action " + std::to_string(s.action));
    act(cache, s.action, s.params);
    EXPECT_EQ(cond(cache, s.condition, {0}), s.expected);
  }
  act(cache, 128, {0, 2.5});
  EXPECT_EQ(exprFloat(cache, 32, {0}), 2.5f);
  act(cache, 127, {0, 40.0});
  EXPECT_EQ(exprFloat(cache, 31, {0}), 40.0f);
  // Colours: not fetched; the second parameter word, stored unchanged.
  const int colourExpression[] = {27, 28, 29, 30};
  for (int i = 0; i < 4; ++i) {
    // Word 0 stands in the place of the index and word 1 is the colour. Each round uses a
    // different colour, so a value stored in a neighbouring field would be noticed.
    act(cache, 123 + i, {0}, {0, int32_t(0x00102030 + i)});
    EXPECT_EQ(exprInt(cache, colourExpression[i], {0}), 0x00102030 + i);
  }
  // This call also stores 1 as the colour of material 0, so it has to come before the snapshot
  // below.
  EXPECT_EQ(host.action(cache, 123, {0}, {0, 1}).fetched, 1);  // the index alone
  // An invalid index: no change, conditions false, expressions 0.
  const MaterialRecord before = material(cache, 0);
  act(cache, 140, {1, 3});
  act(cache, 123, {-1}, {0, 7});
  act(cache, 148, {1});
  EXPECT_EQ(std::memcmp(&before, &material(cache, 0), sizeof before), 0);
  EXPECT_FALSE(cond(cache, 10, {1}));
  // Material 0 holds 7 and 2.5 in these two fields by now, so the zeros can only come from the
  // invalid index.
  EXPECT_EQ(exprInt(cache, 33, {1}), 0);
  EXPECT_EQ(exprFloat(cache, 32, {-1}), 0.0f);
}

}  // namespace
}  // namespace materials_test
