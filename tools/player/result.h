// How the player fails, one way throughout: a part that can fail returns a Result, its
// value or the Failure that stopped it. A failure names the scene it is about and holds
// its errors, each at its line and column there (line 0: no place in the file, as a
// plug-in that does not load). The command line alone prints failures and turns them
// into the exit status; the parts below it neither print nor exit.
#pragma once

#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "tools/player/scene.h"

namespace ombrix::player {

// One error or warning, where it stands in the scene file.
struct Diagnostic {
  Loc at;
  std::string message;
};

struct Failure {
  // The scene file ("<stdin>" for standard input); empty for an error of the run itself
  // (a scene file that cannot be read, a report that cannot be written).
  std::string scene;
  std::vector<Diagnostic> errors;  // never empty

  // The reason of a failure of one error (a file that cannot be read: "it is a folder").
  const std::string& reason() const { return errors.front().message; }
};

template <class T = void>
using Result = std::expected<T, Failure>;

// A failure of several errors, or of one.
inline std::unexpected<Failure> fail(std::string scene, std::vector<Diagnostic> errors) {
  return std::unexpected(Failure{std::move(scene), std::move(errors)});
}
inline std::unexpected<Failure> fail(std::string scene, Loc at, std::string message) {
  return fail(std::move(scene), std::vector<Diagnostic>{{at, std::move(message)}});
}

}  // namespace ombrix::player
