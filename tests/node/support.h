// What the node plug-ins' tests share: the sweep that runs every registered row once,
// and finding a row by its text. The golden listing is tests/support's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/ace.h"
#include "host/host.h"

namespace ombrix::testing {

// The number of the row of that kind with that text; -1 (and a test failure) when none
// or several rows carry it.
int actionNumber(const AceRegistry& registry, std::string_view text);
int conditionNumber(const AceRegistry& registry, std::string_view text);
int expressionNumber(const AceRegistry& registry, std::string_view text);

// Runs every condition, action and expression of the object once, with harmless
// parameters (numbers 1, the given object for object selectors, "" for texts), in
// number order; fails the test for every call the host saw misuse in. Each text
// expression runs once more with the host's result-text allocation failing, and must
// then give the empty text.
void sweep(host::Host& host, const AceRegistry& registry, const void* object, const void* selectedObject);

}  // namespace ombrix::testing
