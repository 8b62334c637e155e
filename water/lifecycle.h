// The water's CreateRunObject, HandleRunObject and DestroyRunObject work.
#pragma once

#include "framework/host_abi.h"

namespace ombrix::water {

void create(void* runData, void* editData, CreateInfo& info);
void handle(void* runData);
void destroy(void* runData);

}  // namespace ombrix::water
