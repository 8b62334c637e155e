// The entry points a deliverable exports, as the host calls them. Declared once here
// for the deliverables that define them and for the hosts and tests that look them
// up; a definition that differs from its type here does not compile.
#pragma once

#include <cstdint>

#include "framework/conventions.h"
#include "framework/host_abi.h"

// An exported entry point: unmangled. On Linux only these leave the library (the rest
// is hidden); on Windows the generated export list names them, so nothing is marked.
#if defined(_WIN32)
#define OMBRIX_EXPORT extern "C"
#else
#define OMBRIX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace ombrix {

// The load notification: reason 1 right after loading, 0 right before unloading.
// On Windows it is the library's entry point, which the system calls.
using DllMainEntry = int32_t OMBRIX_STDCALL(void* module, uint32_t reason, void* reserved);

using GetInfosEntry = int32_t OMBRIX_STDCALL(int32_t selector);
using GetRunObjectInfosEntry = int32_t OMBRIX_STDCALL(void* hostContext, void* runInfos);
using GetRunObjectDataSizeEntry = int32_t OMBRIX_STDCALL(void* hostContext, const void* editData);
using CreateRunObjectEntry = int32_t OMBRIX_STDCALL(void* runData, void* editData, void* createInfo);
using HandleRunObjectEntry = int32_t OMBRIX_STDCALL(void* runData);
using DestroyRunObjectEntry = int32_t OMBRIX_STDCALL(void* runData, int32_t fast);
using EnumEltsEntry = int32_t OMBRIX_STDCALL(void* hostContext, void* editData, EnumRoutine enumerate, EnumRoutine undo,
                                             int32_t pass1, int32_t pass2);
using EditorDisplayEntry = void OMBRIX_STDCALL(int32_t, int32_t, const int32_t* objectRect, void* editData, int32_t);

}  // namespace ombrix

// Each deliverable defines these (framework/exports.cpp, enum_elts.cpp, and the
// primitive's own editor display); the declarations pin their types.
extern "C" {
ombrix::DllMainEntry DllMain;
ombrix::GetInfosEntry GetInfos;
ombrix::GetRunObjectInfosEntry GetRunObjectInfos;
ombrix::GetRunObjectDataSizeEntry GetRunObjectDataSize;
ombrix::CreateRunObjectEntry CreateRunObject;
ombrix::HandleRunObjectEntry HandleRunObject;
ombrix::DestroyRunObjectEntry DestroyRunObject;
ombrix::EnumEltsEntry EnumElts;
ombrix::EditorDisplayEntry EditorDisplay;
}
