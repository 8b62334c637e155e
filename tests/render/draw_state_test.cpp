// A material record turned into the state the engine draws with.
#include "engine/render/draw_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace ombrix::render {
namespace {

using materials::MaterialRecord;

// A record as a new material has it.
MaterialRecord newMaterial() {
  MaterialRecord m;
  // Fields not set below stay 0, so wireframe, fog, shader use, emissive colour, texture images
  // and material type start at zero, and a case needs to set only what it tests.
  std::memset(&m, 0, sizeof m);
  m.ambientColour = m.diffuseColour = m.specularColour = materials::kWhite;
  // The case that culls both faces sets only frontfaceCulling and relies on this 1 for cullBack;
  // the case without culling clears it.
  m.backfaceCulling = 1;
  m.gouraudShading = 1;
  m.lighting = 1;
  m.thickness = 1;
  // A mode number and not a flag: 0 turns the depth test off, 6 selects Greater, and -1 must fall
  // back to the state this 1 gives.
  m.zBuffer = 1;
  m.zWrite = 1;
  m.antiAliasing = 4;
  m.vertexColourMaterial = 1;
  for (int c = 0; c < 4; ++c) m.colourMask[c] = 1;
  // The size is two to this power: 9 stands for 512, 6 for 64, and 30 must be held at 2048, which
  // is 2 to the 11th.
  for (int s = 0; s < 4; ++s) m.renderTargetSizeExponent[s] = 9;
  return m;
}

// Whole states are compared, not single fields. The last test takes its expected state from a null
// record but starts its cases from newMaterial(), so it can hold only while these two agree.
TEST(DrawState, ANewMaterialDrawsLikeNoMaterial) {
  Notes notes;
  MaterialRecord m = newMaterial();
  EXPECT_EQ(drawState(&m, notes), drawState(nullptr, notes));
  EXPECT_TRUE(notes.empty());
}

// Each case changes a fresh default record and checks only the fields its predicate reads. Colours
// are stored as 0x00BBGGRR: 0x00336699 gives red 0x99, green 0x66 and blue 0x33, each divided by
// 255, and alpha 1 although the top byte is 0. Numbers past a limit are bounded: shininess -3
// becomes 0, thickness 1e9 becomes 64.
TEST(DrawState, EverySettingReachesTheState) {
  struct Case {
    const char* name;
    std::function<void(MaterialRecord&)> set;
    std::function<bool(const DrawState&)> holds;
  } cases[] = {
      {"colours as the host encodes them", [](MaterialRecord& m) { m.diffuseColour = 0x00336699; },
       // clang-format off
       [](const DrawState& s) { return s.diffuse == Colour{0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 1}; }},
      {"emissive", [](MaterialRecord& m) { m.emissiveColour = 0x000000FF; }, [](const DrawState& s) { return s.emissive.r == 1 && s.emissive.b == 0; }},
      {"no highlight without shininess", [](MaterialRecord& m) { m.shininess = -3; }, [](const DrawState& s) { return s.shininess == 0; }},
      // clang-format on
      {"shininess", [](MaterialRecord& m) { m.shininess = 20; }, [](const DrawState& s) { return s.shininess == 20; }},
      {"lighting off", [](MaterialRecord& m) { m.lighting = 0; }, [](const DrawState& s) { return !s.lighting; }},
      {"flat", [](MaterialRecord& m) { m.gouraudShading = 0; }, [](const DrawState& s) { return !s.gouraud; }},
      {"wireframe", [](MaterialRecord& m) { m.wireframe = 1; }, [](const DrawState& s) { return s.wireframe; }},
      {"point cloud", [](MaterialRecord& m) { m.pointCloud = 1; }, [](const DrawState& s) { return s.pointCloud; }},
      // clang-format off
      {"thickness bounded", [](MaterialRecord& m) { m.thickness = 1e9f; }, [](const DrawState& s) { return s.thickness == 64; }},
      {"both faces culled", [](MaterialRecord& m) { m.frontfaceCulling = 1; }, [](const DrawState& s) { return s.cullBack && s.cullFront; }},
      {"no culling", [](MaterialRecord& m) { m.backfaceCulling = 0; }, [](const DrawState& s) { return !s.cullBack && !s.cullFront; }},
      {"z buffer off", [](MaterialRecord& m) { m.zBuffer = 0; }, [](const DrawState& s) { return s.depth == DepthTest::Off; }},
      {"z buffer greater", [](MaterialRecord& m) { m.zBuffer = 6; }, [](const DrawState& s) { return s.depth == DepthTest::Greater; }},
      // clang-format on
      {"z write off", [](MaterialRecord& m) { m.zWrite = 0; }, [](const DrawState& s) { return !s.depthWrite; }},
      // clang-format off
      {"green mask off", [](MaterialRecord& m) { m.colourMask[1] = 0; },
       [](const DrawState& s) { return s.colourMask == std::array<bool, 4>{true, false, true, true}; }},
      // clang-format on
      {"fog", [](MaterialRecord& m) { m.fogEnable = 1; }, [](const DrawState& s) { return s.fog; }},
      // clang-format off
      {"normalised normals", [](MaterialRecord& m) { m.normalizeNormals = 1; }, [](const DrawState& s) { return s.normalizeNormals; }},
      {"anti aliasing off", [](MaterialRecord& m) { m.antiAliasing = 0; },
       [](const DrawState& s) { return !s.multisample && !s.lineSmooth && !s.pointSmooth; }},
      {"line smooth alone", [](MaterialRecord& m) { m.antiAliasing = 3; }, [](const DrawState& s) { return !s.multisample && s.lineSmooth; }},
      {"quality and point smooth", [](MaterialRecord& m) { m.antiAliasing = 8; }, [](const DrawState& s) { return s.multisample && s.pointSmooth; }},
      {"alpha to coverage", [](MaterialRecord& m) { m.antiAliasing = 10; }, [](const DrawState& s) { return s.multisample && s.alphaToCoverage; }},
      {"vertex colours as specular", [](MaterialRecord& m) { m.vertexColourMaterial = 5; },
       [](const DrawState& s) { return s.vertexColour == VertexColour::Specular; }},
      {"light map times four", [](MaterialRecord& m) { m.materialType = 5; },
       [](const DrawState& s) { return s.combine == Combine::LightMap && s.combineScale == 4; }},
      {"transparent add", [](MaterialRecord& m) { m.materialType = 12; }, [](const DrawState& s) { return s.blend == Blend::Add; }},
      {"alpha reference", [](MaterialRecord& m) { m.materialType = 14; }, [](const DrawState& s) { return s.blend == Blend::AlphaTest; }},
      {"texture and its sampling", [](MaterialRecord& m) { m.textureImage[2] = 7; m.textureWrap[2] = 4; m.linearFilter[2] = 2; m.anisotropicFilter[2] = 8; m.lodBias[2] = -12; },
       // clang-format on
       [](const DrawState& s) {
         // The bias is stored in eighths: -12 / 8 = -1.5. Stored wrap 4 means Mirror and filter 2
         // means Nearest, while the anisotropy 8 comes through unchanged. Using slot 2 would
         // expose a setting read from slot 0 by mistake.
         const TextureSlot& t = s.slots[2];
         return t.image == 7 && t.sampling == Sampling{Wrap::Mirror, Filter::Nearest, 8, -1.5f};
       }},
      // clang-format off
      {"clamp stops at the edge", [](MaterialRecord& m) { m.textureWrap[0] = 1; }, [](const DrawState& s) { return s.slots[0].sampling.wrap == Wrap::ClampToEdge; }},
      {"render target of its size", [](MaterialRecord& m) { m.renderTarget[1] = 1; m.renderTargetSizeExponent[1] = 6; m.textureImage[1] = 3; },
       [](const DrawState& s) { return s.slots[1].renderTarget && s.slots[1].renderTargetSize == 64 && s.slots[1].image == 0; }},
      {"render target size bounded", [](MaterialRecord& m) { m.renderTarget[0] = 1; m.renderTargetSizeExponent[0] = 30; },
       // clang-format on
       [](const DrawState& s) { return s.slots[0].renderTargetSize == 2048; }},
      {"shader", [](MaterialRecord& m) { m.usesShader = 1; }, [](const DrawState& s) { return s.usesShader; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaterialRecord m = newMaterial();
    c.set(m);
    Notes notes;
    EXPECT_TRUE(c.holds(drawState(&m, notes)));
    // Bounding is silent: the negative shininess, the huge thickness and the size exponent 30 must
    // add no note, unlike the mode numbers outside their lists in the next test.
    EXPECT_TRUE(notes.empty());
  }
}

// The values lie past either end of their lists, such as -1 for the z buffer and 11 for
// anti-aliasing. Each must draw as the default and leave one note that starts with the case's
// name, so the names here are expected output and not free labels.
TEST(DrawState, StoredValuesOutsideTheirListsDrawAsTheDefault) {
  struct Case {
    const char* name;
    std::function<void(MaterialRecord&)> set;
  } cases[] = {
      {"material type", [](MaterialRecord& m) { m.materialType = 99; }},
      {"z buffer mode", [](MaterialRecord& m) { m.zBuffer = -1; }},
      {"anti aliasing mode", [](MaterialRecord& m) { m.antiAliasing = 11; }},
      {"vertex colour mode", [](MaterialRecord& m) { m.vertexColourMaterial = 6; }},
      {"texture wrap", [](MaterialRecord& m) { m.textureWrap[3] = 5; }},
      {"linear filter", [](MaterialRecord& m) { m.linearFilter[0] = -2; }},
  };
  Notes none;
  const DrawState fallback = drawState(nullptr, none);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaterialRecord m = newMaterial();
    c.set(m);
    Notes notes;
    EXPECT_EQ(drawState(&m, notes), fallback);
    // This has to end the test on failure because notes[0] is read next; the cases after a failing
    // one are then not run.
    ASSERT_EQ(notes.size(), 1u);
    // rfind with position 0 can match only at the start, so it returns 0 for a note that begins
    // with the name and npos otherwise.
    EXPECT_EQ(notes[0].rfind(c.name, 0), 0u) << notes[0];
  }
}

}  // namespace
}  // namespace ombrix::render
