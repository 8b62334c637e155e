// The routine tables a plug-in builds when it is loaded are never freed: the host may
// hold them until the process ends. These tests load and unload the library once per
// test, so every load leaves its tables behind on purpose; the leak checker of the
// sanitizer build is told so, and still sees every other leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:ombrix::host::Plugin::Plugin\n"; }
