// The play report: one self-contained HTML page of a play (the scene's objects, a
// timeline of frames with every call, a chart per object of the settings that changed,
// the scene text with its failed expects and warnings marked). Everything is inlined:
// the page opens offline.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tools/player/parser.h"
#include "tools/player/trace.h"

namespace ombrix::player {

struct ReportInputs {
  // clang-format off
  std::string sceneText;              // the scene file as read
  std::vector<Diagnostic> warnings;   // the scene's warnings (an event past the last frame)
  std::string chartScript;            // the chart library, inlined
  std::string chartStyle;
  std::string viewerScript;           // the page's own script and style
  // clang-format on
  std::string viewerStyle;
  // The folder of the play's pictures (--render): each engine's picture of each frame as
  // pictureName() gives it, put into the page beside its frame. Empty: no pictures.
  std::string picturesDir;
  // The bytes of PNG the page holds at most; a picture past them is named by its file.
  size_t pictureBudget = size_t(64) << 20;
  // The folder of the play's glTF frames (--export-gltf): <engine>-NNNN.glb, each distinct
  // file kept once, shown by the 3D panel (its script, and the 3D view bundle it runs
  // when first opened). Empty: no 3D panel.
  std::string gltfDir;
  std::string gltfViewScript;
  std::string scene3dBundle;
  size_t gltfBudget = size_t(64) << 20;
  // The bytes of the phases' JSON a compressed block of the page gathers before it is
  // written: the page expands one block to open any of its frames.
  size_t traceBlockBytes = size_t(256) << 10;
};

// Writes the page to `out` as the play goes: the play's JSON document with each phase's
// summary in place of its steps, and the steps in blocks, each deflated and in base64,
// written as the play goes; the page's script lays them out when it is opened.
std::unique_ptr<TraceSink> htmlReport(std::ostream& out, ReportInputs inputs);

// The assets of the page (the chart library, the page's script and style), read from
// their folders; a failure names the file that is missing.
Result<ReportInputs> readReportAssets(const std::string& chartDir, const std::string& viewerDir);
// The 3D panel's script (from the viewer's folder) and the 3D view bundle, into `inputs`.
Result<> readGltfAssets(const std::string& viewerDir, const std::string& bundle, ReportInputs& inputs);

}  // namespace ombrix::player
