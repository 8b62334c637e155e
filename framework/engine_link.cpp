/*
 * Both lookups end in the same tag check, so a null or untagged object gives null.
 */
#include "framework/engine_link.h"

namespace ombrix {

void* engineFromObject(HostHeader* selected) { return carriesEngineTag(selected) ? selected : nullptr; }

void* engineFromFixedValue(int32_t fixedValue, const HostHeader& self) {
  return engineFromObject(FindByFixedValue(fixedValue, self));
}

}  // namespace ombrix
