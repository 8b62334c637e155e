// A host with the probe plug-in loaded; every test ends without misuse unless it
// clears the errors it provoked on purpose.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/host.h"
#include "tests/host/probe/probe_layout.h"

namespace probe {

constexpr int n(Condition c) { return static_cast<int>(c); }
constexpr int n(Action a) { return static_cast<int>(a); }
constexpr int n(Expression e) { return static_cast<int>(e); }

class ProbeTest : public ::testing::Test {
 protected:
  ombrix::host::Host host;
  ombrix::host::Plugin& lib = host.load(OMBRIX_PROBE_PLUGIN);

  RunData* make(EditData edit = {}, ombrix::host::Placement at = {}) {
    return reinterpret_cast<RunData*>(host.create(lib, edit, at));
  }
  Log& log() { return *reinterpret_cast<LogExport>(lib.symbol("ProbeLog"))(); }
  // Expects the errors seen so far to be exactly one per substring, then forgets them.
  void expectErrors(std::initializer_list<const char*> substrings) {
    ASSERT_EQ(host.errors().size(), substrings.size()) << ::testing::PrintToString(host.errors());
    size_t i = 0;
    for (const char* s : substrings) EXPECT_THAT(host.errors()[i++], ::testing::HasSubstr(s));
    host.clearErrors();
  }
  void TearDown() override { EXPECT_THAT(host.errors(), ::testing::IsEmpty()); }
};

}  // namespace probe
