// The routine tables a plug-in builds when it is loaded are never freed: a host may hold
// them until the process ends. The host simulator unloads the plug-ins when a play ends,
// so each load leaves its tables behind on purpose; the sanitizer build's leak checker is
// told so and still sees every other leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:ombrix::host::Plugin::Plugin\n"; }
