// The pictures of a play (--render DIR, --render-frames): each engine's frame drawn
// by the renderer and written as DIR/<engine>-<frame>.png (pictureName). A frame that
// looks like the one before it is recognised by its hash and copied, not encoded again.
// A build without the renderer (Windows) plays without pictures: open() says so.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/recording_engine.h"
#include "tools/player/result.h"

namespace ombrix::player {

// The file of an engine's picture of a frame: "<engine>-<frame>.png", the frame number
// padded with zeros to four digits and to the width of the last frame played, so that
// the pictures of a play sort by their names.
inline std::string pictureName(const std::string& engine, int frame, int lastFrame) {
  std::string number = std::to_string(frame);
  const size_t width = std::max<size_t>(4, std::to_string(lastFrame).size());
  if (number.size() < width) number.insert(0, width - number.size(), '0');
  return engine + "-" + number + ".png";
}

// Why this build draws no pictures (no renderer: the Windows build), or null when it
// draws them.
const char* whyNoPictures();

class Pictures {
 public:
  virtual ~Pictures() = default;
  // The folder is made when missing; a failure when it cannot be, or when this build
  // draws no pictures. `frames` empty: every frame; `lastFrame` is the last frame the
  // play plays.
  static Result<std::unique_ptr<Pictures>> open(const std::string& dir, std::vector<int> frames, int lastFrame,
                                                int width, int height);

  // A new engine of the play; its pictures are named after `name`.
  virtual void attach(engine::RecordingEngine& engine, const std::string& name) = 0;
  // Before frame `frame` runs: only the frames asked for are drawn.
  virtual void beforeFrame(int frame) = 0;
  // What the renderer could not draw in the frame, each said once, for the trace.
  virtual std::vector<std::string> notes() = 0;
  // After the frame: writes the engines' pictures; a failure when a file cannot be
  // written.
  virtual Result<> afterFrame(int frame) = 0;
};

}  // namespace ombrix::player
