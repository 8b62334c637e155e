/*
 * Renders a registry as text and compares it with a listing file, line by line. listingOf writes
 * conditions, actions and expressions in that order, and readListing brings the file to the same
 * form, so the two lists are matched by position alone. A change to the rendered format therefore
 * has to be made in the listing files too.
 */
#include "tests/support/ace_listing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ombrix::testing {
namespace {

// Titles are looked up by the index of the type, so a row needs at least as many titles as types.
// A row without parameters gives "[]".
std::string params(const AceDescriptor& d) {
  std::ostringstream out;
  out << '[';
  for (size_t i = 0; i < d.paramTypes.size(); ++i) {
    if (i > 0) out << ", ";
    out << d.paramTypes[i] << " \"" << (d.paramTitles[i] ? d.paramTitles[i] : "(null)") << '"';
  }
  out << ']';
  return out.str();
}

// The switch compares the whole value, so a combination of flags falls to the default and shows as
// a number.
std::string conditionKind(uint16_t flags) {
  switch (flags) {
    case uint16_t(ConditionFlags::Evaluated): return "evaluated";
    case uint16_t(ConditionFlags::Triggered): return "triggered";
    default: return "flags=" + std::to_string(flags);
  }
}

std::string resultKind(uint16_t flags) {
  switch (flags) {
    case uint16_t(ResultKind::Integer): return "integer";
    case uint16_t(ResultKind::String): return "string";
    case uint16_t(ResultKind::Float): return "float";
    default: return "kind=" + std::to_string(flags);
  }
}

std::string quoted(const char* text) { return std::string("\"") + (text ? text : "(null)") + '"'; }

}  // namespace

std::vector<std::string> listingOf(const AceRegistry& registry) {
  std::vector<std::string> lines;
  int n = 0;
  for (const AceDescriptor& d : registry.conditions())
    lines.push_back("condition " + std::to_string(n++) + ' ' + conditionKind(d.flags) + ' ' + quoted(d.text) + ' ' +
                    params(d));
  n = 0;
  for (const AceDescriptor& d : registry.actions())
    lines.push_back("action " + std::to_string(n++) + ' ' + quoted(d.text) + ' ' + params(d));
  n = 0;
  for (const AceDescriptor& d : registry.expressions())
    lines.push_back("expression " + std::to_string(n++) + ' ' + resultKind(d.flags) + ' ' + quoted(d.text) + ' ' +
                    params(d));
  return lines;
}

std::vector<std::string> readListing(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // The carriage return goes first, so that a blank line with a Windows ending still counts as
    // empty below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    lines.push_back(line);
  }
  return lines;
}

void expectRegistryMatchesListing(const AceRegistry& registry, const std::string& path) {
  const std::vector<std::string> expected = readListing(path);
  // A file that cannot be opened also reads as no lines. The assertion leaves only this function;
  // the calling test runs on.
  ASSERT_FALSE(expected.empty()) << "no listing at " << path;
  const std::vector<std::string> actual = listingOf(registry);
  const size_t rows = std::max(expected.size(), actual.size());
  int mismatches = 0;
  // One inserted row shifts all later ones, hence the cap of 20 reports. The row number counts
  // kept lines, not lines of the file.
  for (size_t i = 0; i < rows && mismatches < 20; ++i) {
    const std::string want = i < expected.size() ? expected[i] : "(no row)";
    const std::string got = i < actual.size() ? actual[i] : "(no row)";
    if (want != got) {
      ++mismatches;
      ADD_FAILURE() << "row " << i + 1 << " of " << path << "\n  listed:     " << want << "\n  registered: " << got;
    }
  }
  EXPECT_EQ(actual.size(), expected.size());
}

}  // namespace ombrix::testing
