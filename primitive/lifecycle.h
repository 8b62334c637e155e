// The primitive's CreateRunObject, HandleRunObject and DestroyRunObject work.
#pragma once

#include "framework/host_abi.h"

namespace ombrix::primitive {

// The 2D size every primitive has in the host's frame.
inline constexpr int32_t kSize2D = 32;

void create(void* runData, void* editData, CreateInfo& info);
void handle(void* runData);
void destroy(void* runData);

// EditorDisplay's one effect: the object's position in the frame editor (the integers at
// offsets 4 and 8 of the object rectangle), kept as floats in the EditData.
void keepEditorPosition(const int32_t* objectRect, void* editData);

}  // namespace ombrix::primitive
