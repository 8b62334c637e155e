// ombrix-reference: writes the authors' reference (docs/reference/) from the plug-ins'
// own tables, or checks that the pages there are current.
//   ombrix-reference DIR            write every page into DIR
//   ombrix-reference --check DIR    exit 1 when a page in DIR is missing or stale
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "tools/player/object_type.h"
#include "tools/reference/reference.h"

// Returns 0 when the pages were written or are current, 1 when a sentence is missing or a page is
// stale, and 2 for wrong usage or a page that could not be written.
int main(int argc, char** argv) {
  bool check = false;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    // The option may stand before or after the directory. A second directory, an unknown option or
    // an empty argument ends in the usage text.
    const std::string_view arg = argv[i];
    if (arg == "--check") check = true;
    else if (!arg.empty() && arg[0] != '-' && dir.empty()) dir = std::string(arg);
    else {
      std::cerr << "usage: ombrix-reference [--check] DIR\n";
      return 2;
    }
  }
  if (dir.empty()) {
    std::cerr << "usage: ombrix-reference [--check] DIR\n";
    return 2;
  }
  const auto types = ombrix::player::knownTypes();
  const auto missing = ombrix::reference::missingSentences(types);
  // Tested before either mode starts, so incomplete tables never reach the pages on disk.
  if (!missing.empty()) {
    for (const std::string& m : missing) std::cerr << "ombrix-reference: " << m << "\n";
    std::cerr << "ombrix-reference: give every row its sentence (the last column of its table row; a condition's "
                 "opens with how it runs), and every setting its meaning (tools/player/setting_about.h)\n";
    return 1;
  }
  const auto pages = ombrix::reference::referencePages(types);
  if (check) {
    // Counts instead of stopping at the first, so one run names every stale page.
    int stale = 0;
    for (const auto& page : pages) {
      // Binary here and in the writer below, so the comparison is byte for byte on platforms that
      // translate line ends.
      std::ifstream in(std::filesystem::path(dir) / page.fileName, std::ios::binary);
      const std::string current{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      // A missing file reads as empty text; testing the stream reports it even if the page itself
      // were empty.
      if (!in || current != page.text) {
        std::cerr << "ombrix-reference: " << dir << "/" << page.fileName << " is not current\n";
        ++stale;
      }
    }
    if (stale > 0) {
      std::cerr << "ombrix-reference: regenerate the reference with: cmake --build build --target reference\n";
      return 1;
    }
    std::cout << "ombrix-reference: " << pages.size() << " pages in " << dir << " are current\n";
    return 0;
  }
  std::error_code error;
  // A directory that already exists is no error. The code is not examined: if creation failed,
  // opening the first page fails below.
  std::filesystem::create_directories(dir, error);
  for (const auto& page : pages) {
    std::ofstream out(std::filesystem::path(dir) / page.fileName, std::ios::binary);
    out << page.text;
    if (!out) {
      std::cerr << "ombrix-reference: cannot write " << dir << "/" << page.fileName << "\n";
      return 2;
    }
  }
  std::cout << "ombrix-reference: wrote " << pages.size() << " pages into " << dir << "\n";
  return 0;
}
