// The test executable's operator new, which can be told to fail: the Nth allocation
// that code of a plug-in library makes from now on throws std::bad_alloc, as it would in
// a game that has run out of address space. Allocations of the host simulator, the
// engine, the services stand-in and the test itself are never failed: only the
// plug-ins' own behaviour is under test.
#pragma once

namespace ombrix::robustness {

// Fails the plug-ins' allocation number n (0 = the next one); -1 fails none.
void failPluginAllocation(long n);
// How many allocations were failed since the last failPluginAllocation.
int failedPluginAllocations();

}  // namespace ombrix::robustness
