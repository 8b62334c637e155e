// A program that crashes, to show that a crash under wine ends the test with a
// backtrace instead of waiting for a dialog.
#include <cstdio>

int main(int argc, char** argv) {
  static_cast<void>(argv);
  volatile int* nowhere = nullptr;
  std::printf("crashing\n");
  std::fflush(stdout);
  return *(nowhere + argc);
}
