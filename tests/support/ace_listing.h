// The golden listing of a plug-in's tables: one line per registered ACE, in number
// order, with everything that game files and the event editor depend on.
//
//   condition 0 evaluated "%o : Added to Ombrix Engine (%0)" [22 "Enter Ombrix Engine Fixed Value"]
//   action 3 "Set X Coordinate to %0" [22 "Enter X Coordinate (decimal accepted)"]
//   expression 1 float "XPosition(" []
//
// Each plug-in keeps its listing as test data; one test compares the registry with it.
#pragma once

#include <string>
#include <vector>

#include "framework/ace.h"

namespace ombrix::testing {

// The registry as listing lines.
std::vector<std::string> listingOf(const AceRegistry& registry);

// The listing file's lines (blank lines and lines starting with # are skipped).
std::vector<std::string> readListing(const std::string& path);

// GoogleTest assertions: the registry matches the file line for line; a mismatch names
// the row and shows both lines.
void expectRegistryMatchesListing(const AceRegistry& registry, const std::string& path);

}  // namespace ombrix::testing
