// A program that crashes (a read of address 4), to show that a crash under wine ends
// the test with a failure instead of waiting for a dialog or passing.
#include <cstdio>

int main(int argc, char** argv) {
  static_cast<void>(argv);
  volatile int* nowhere = nullptr;
  std::printf("crashing\n");
  std::fflush(stdout);
  return *(nowhere + argc);
}
