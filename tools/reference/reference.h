// The authors' reference of the plug-ins, generated from their own tables: the editor
// rows with what the player's tables say of them (unit, range, start value, meaning),
// the registered actions, conditions and expressions, and each row's sentence.
// One Markdown page per plug-in and one HTML page for all of them, with a search box.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "tools/player/object_type.h"

namespace ombrix::reference {

struct Page {
  std::string fileName;  // within docs/reference/
  std::string text;
};

// Every page of the reference for these types (the plug-in types among them), in a
// fixed order: one Markdown page per plug-in, an index page, and the HTML page.
std::vector<Page> referencePages(std::span<const player::ObjectType* const> types);

// The rows whose sentence is missing, one line each ("camera action 31 'Set Field of
// View to %0' has no sentence", "camera setting 'Field of View' has no meaning"), the
// conditions whose sentence tells another kind than their flags (a tested condition
// described as raised), and the meanings that name no setting: a reference with a blank
// or a wrong kind is not written.
std::vector<std::string> missingSentences(std::span<const player::ObjectType* const> types);

}  // namespace ombrix::reference
