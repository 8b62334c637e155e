// Playing a scene: the objects are created in the host simulator (plug-ins from the
// plug-ins folder, engines as recording engines), the events run at start, on their
// frames and when their conditions are raised, and every step goes to the trace.
#pragma once

#include <string>
#include <vector>

#include "tools/player/gltf_page.h"
#include "tools/player/parser.h"
#include "tools/player/scene.h"
#include "tools/player/trace.h"

namespace ombrix::player {

struct PlayOptions {
  std::string pluginsDir = "build/plugins";
  int frames = 0;  // 0: the scene's own count
  // The most MiB the decoded images may take; 0: the scene's 'image budget', or 1024.
  int imageBudget = 0;
  // Whether the trace shows what each step changed: off (a quiet play without a JSON
  // document or a report), no record is copied or compared. On, a step compares only the
  // objects whose routines ran and the nodes the engines wrote into or called back.
  bool fieldChanges = true;
  // Where a play that runs longer than about two seconds shows how far it is (a line
  // rewritten in place: a terminal); null: nowhere.
  std::ostream* progress = nullptr;
  // Where the engines' pictures go (empty: none are drawn), and the frames drawn
  // (empty: every one).
  std::string renderDir;
  std::vector<int> renderFrames;
  // Where the engines' frames go as glTF binaries (empty: none), for the frames of
  // renderFrames.
  std::string gltfDir;
  // The report's 3D panel (null: none): the frames of renderFrames, or with no folder
  // and no frames chosen every frame of a short play, the first ones of a longer one
  // (kShortPlayFrames, kShortPlayNodes).
  GltfPage* gltfPage = nullptr;
};

// What the report keeps in 3D when no frames are chosen and no folder is given: the
// first frames of the play, at most five seconds at 60 frames a second, and as many as
// hold 5,000 nodes in all (a frame of a thousand nodes takes the exporter about 0.1 s).
constexpr int kShortPlayFrames = 300;
constexpr size_t kShortPlayNodes = 5000;

// What a play would find wrong with the files a scene names, found without playing:
// image settings and Surface images the host's image filters cannot read (errors: the
// play would not start), and image and shader files given to actions that cannot be
// loaded (warnings: those loads will do nothing). Given a plug-ins folder, the plug-ins
// the scene uses are loaded from it as the play loads them, and each one that cannot be
// is an error. A failure: the host itself cannot start (no window).
struct FileReport {
  std::vector<Diagnostic> errors;
  std::vector<Diagnostic> warnings;
};
Result<FileReport> checkSceneFiles(const Scene& scene, const std::string* pluginsDir = nullptr);

// Plays the scene into `sink`: whether every expect held, or the failure that stopped the
// play (the host cannot start, a plug-in that does not load, an image file the host cannot read, an object the
// host refuses, pictures that cannot be written).
Result<bool> playScene(const Scene& scene, const PlayOptions& options, TraceSink& sink);

}  // namespace ombrix::player
