// What the plug-ins see of the host run-time: the start of every RunData, the run
// header with its routines, the object list, and the records of the entry points.
// The host lays these out; every offset below is fixed by the host and checked here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "framework/conventions.h"
#include "framework/layout.h"

namespace ombrix {

struct RunHeader;

// Kinds of value a routine asks the host for (the host converts the parameter).
enum class ParamKind : int32_t {
  // clang-format off
  Raw = -1,      // actions and conditions: text address, or RunData of a selected object
  Integer = 0,   // integer
  Text = 1,      // expressions: text address
  Float = 2,     // actions and conditions: a float's bit pattern
  // clang-format on
};

// Bits of the 16-bit flags word at RunData offset 124.
inline constexpr uint16_t kResultIsFloat = 0x4000;
inline constexpr uint16_t kResultIsString = 0x8000;
inline constexpr uint16_t kRaisingEvent = 0x0002;  // set by the host while an event this object raised runs

// The host-owned start of every RunData. The host hands RunData over zero-filled.
struct HostHeader {
  // clang-format off
  int16_t objectNumber;        // 0
  uint8_t reserved2[6];
  RunHeader* runHeader;        // 8
  uint8_t reserved12[14];
  uint16_t creationNumber;     // 26
  uint8_t reserved28[48];
  int32_t x;                   // 76, frame pixels
  uint8_t reserved80[4];
  int32_t y;                   // 84
  uint8_t reserved88[8];
  int32_t width;               // 96
  int32_t height;              // 100
  uint8_t reserved104[20];
  uint16_t flags;              // 124
  // clang-format on
  uint16_t reserved126;
};
OMBRIX_RECORD(HostHeader);
OMBRIX_FIELD(HostHeader, objectNumber, 0, int16_t);
OMBRIX_FIELD(HostHeader, runHeader, 8, RunHeader*);
OMBRIX_FIELD(HostHeader, creationNumber, 26, uint16_t);
OMBRIX_FIELD(HostHeader, x, 76, int32_t);
OMBRIX_FIELD(HostHeader, y, 84, int32_t);
OMBRIX_FIELD(HostHeader, width, 96, int32_t);
OMBRIX_FIELD(HostHeader, height, 100, int32_t);
OMBRIX_FIELD(HostHeader, flags, 124, uint16_t);
OMBRIX_SIZE(HostHeader, 128);

// FixedValue of an object: creation number in the high half, object number in the low.
inline int32_t fixedValueOf(const HostHeader& h) {
  return static_cast<int32_t>((static_cast<uint32_t>(h.creationNumber) << 16) | static_cast<uint16_t>(h.objectNumber));
}

// One slot of the host's object list; free slots hold 0.
struct ObjectSlot {
  HostHeader* object;
  int32_t reserved4;
};
OMBRIX_RECORD(ObjectSlot);
OMBRIX_FIELD(ObjectSlot, object, 0, HostHeader*);
OMBRIX_SIZE(ObjectSlot, 8);

// The host's routines in the run header, called the host's way.
using RaiseEventRoutine = int32_t(OMBRIX_STDCALL*)(void* runData, int32_t condition, int32_t zero);
using AllocResultTextRoutine = char*(OMBRIX_STDCALL*)(void* runData, int32_t zero, int32_t size);
using FetchExpressionParamRoutine = int32_t(OMBRIX_STDCALL*)(void* runData, int32_t kind, int32_t word);
using FetchActionParamRoutine = int32_t(OMBRIX_STDCALL*)(void* runData, int32_t kind, int32_t zero);

// The host's services record (image bank, image filters, file routines).
using OpenFileRoutine = int32_t(OMBRIX_STDCALL*)(char* nameBuffer, uint32_t* size, int32_t flags);
using CloseFileRoutine = void(OMBRIX_STDCALL*)(int32_t fileHandle);
struct HostServices {
  int32_t reserved0;
  // clang-format off
  int32_t imageBank;              // 0x04, opaque
  uint8_t reserved8[0x14];
  uint16_t modeWord;              // 0x1C
  uint8_t reserved1E[0x0A];
  void* imageFilterManager;       // 0x28, opaque
  uint8_t reserved2C[0x114];
  OpenFileRoutine openFile;       // 0x140
  CloseFileRoutine closeFile;     // 0x144
  // clang-format on
};
OMBRIX_RECORD(HostServices);
OMBRIX_FIELD(HostServices, imageBank, 0x04, int32_t);
OMBRIX_FIELD(HostServices, modeWord, 0x1C, uint16_t);
OMBRIX_FIELD(HostServices, imageFilterManager, 0x28, void*);
OMBRIX_FIELD(HostServices, openFile, 0x140, OpenFileRoutine);
OMBRIX_FIELD(HostServices, closeFile, 0x144, CloseFileRoutine);
OMBRIX_SIZE(HostServices, 0x148);

// The host's application settings record (camera only): bit 0x10 of the byte at
// offset 20 is the window-stretch option.
struct ApplicationSettings {
  uint8_t reserved0[20];
  // clang-format off
  uint8_t options;                // 20
  // clang-format on
  uint8_t reserved21[3];
};
OMBRIX_RECORD(ApplicationSettings);
OMBRIX_FIELD(ApplicationSettings, options, 20, uint8_t);
OMBRIX_SIZE(ApplicationSettings, 24);
inline constexpr uint8_t kWindowStretch = 0x10;

// The host's run header. Only the fields the plug-ins use are named.
struct RunHeader {
  // clang-format off
  int32_t application;                                 // 0, the host's application record (opaque)
  uint8_t reserved4[8];
  int32_t window;                                      // 12, host window handle
  uint8_t reserved16[8];
  ApplicationSettings* settings;                       // 24
  uint8_t reserved28[32];
  int32_t objectCount;                                 // 60, live objects in the list
  uint8_t reserved64[800];
  RaiseEventRoutine raiseEvent;                        // 864
  int32_t reserved868;
  AllocResultTextRoutine allocResultText;              // 872
  FetchExpressionParamRoutine fetchFirstExpressionParam;  // 876
  FetchExpressionParamRoutine fetchNextExpressionParam;   // 880
  uint8_t reserved884[44];
  FetchActionParamRoutine fetchActionParam;            // 928
  uint8_t reserved932[336];
  HostServices* services;                              // 1268
  uint8_t reserved1272[3456];
  ObjectSlot* objectList;                              // 4728
  // clang-format on
};
OMBRIX_RECORD(RunHeader);
OMBRIX_FIELD(RunHeader, application, 0, int32_t);
OMBRIX_FIELD(RunHeader, window, 12, int32_t);
OMBRIX_FIELD(RunHeader, settings, 24, ApplicationSettings*);
OMBRIX_FIELD(RunHeader, objectCount, 60, int32_t);
OMBRIX_FIELD(RunHeader, raiseEvent, 864, RaiseEventRoutine);
OMBRIX_FIELD(RunHeader, allocResultText, 872, AllocResultTextRoutine);
OMBRIX_FIELD(RunHeader, fetchFirstExpressionParam, 876, FetchExpressionParamRoutine);
OMBRIX_FIELD(RunHeader, fetchNextExpressionParam, 880, FetchExpressionParamRoutine);
OMBRIX_FIELD(RunHeader, fetchActionParam, 928, FetchActionParamRoutine);
OMBRIX_FIELD(RunHeader, services, 1268, HostServices*);
OMBRIX_FIELD(RunHeader, objectList, 4728, ObjectSlot*);
OMBRIX_SIZE(RunHeader, 4732);

// Third argument of CreateRunObject.
struct CreateInfo {
  uint8_t reserved0[8];
  // clang-format off
  int32_t x;   // 8, start X
  int32_t y;   // 12, start Y
  // clang-format on
};
OMBRIX_RECORD(CreateInfo);
OMBRIX_FIELD(CreateInfo, x, 8, int32_t);
OMBRIX_FIELD(CreateInfo, y, 12, int32_t);
OMBRIX_SIZE(CreateInfo, 16);

// The entries of the routine tables, called the host's way.
using ConditionRoutine = int32_t(OMBRIX_STDCALL*)(void* runData, int32_t param1, int32_t param2);
using ActionRoutine = int32_t(OMBRIX_STDCALL*)(void* runData, int32_t param1, int32_t param2);
using ExpressionRoutine = int32_t(OMBRIX_STDCALL*)(void* runData, int32_t paramWord);

// Filled by GetRunObjectInfos. The host's record is 34 bytes; packing keeps the
// struct from claiming two bytes of padding that the host never gave us.
#pragma pack(push, 2)
struct RunInfos {
  // clang-format off
  ConditionRoutine* conditions;   // 0
  ActionRoutine* actions;         // 4
  ExpressionRoutine* expressions; // 8
  uint16_t conditionCount;        // 12
  uint16_t actionCount;           // 14
  uint16_t expressionCount;       // 16
  uint16_t editDataSize;          // 18
  uint32_t objectFlags;           // 20
  uint8_t version;                // 24, always 100
  uint8_t notWritten25;           // 25, left as the host gave it
  uint16_t zero26;                // 26
  uint32_t identifier;            // 28
  uint16_t one32;                 // 32
  // clang-format on
};
#pragma pack(pop)
OMBRIX_RECORD(RunInfos);
OMBRIX_FIELD(RunInfos, conditions, 0, ConditionRoutine*);
OMBRIX_FIELD(RunInfos, actions, 4, ActionRoutine*);
OMBRIX_FIELD(RunInfos, expressions, 8, ExpressionRoutine*);
OMBRIX_FIELD(RunInfos, conditionCount, 12, uint16_t);
OMBRIX_FIELD(RunInfos, actionCount, 14, uint16_t);
OMBRIX_FIELD(RunInfos, expressionCount, 16, uint16_t);
OMBRIX_FIELD(RunInfos, editDataSize, 18, uint16_t);
OMBRIX_FIELD(RunInfos, objectFlags, 20, uint32_t);
OMBRIX_FIELD(RunInfos, version, 24, uint8_t);
OMBRIX_FIELD(RunInfos, notWritten25, 25, uint8_t);
OMBRIX_FIELD(RunInfos, zero26, 26, uint16_t);
OMBRIX_FIELD(RunInfos, identifier, 28, uint32_t);
OMBRIX_FIELD(RunInfos, one32, 32, uint16_t);
OMBRIX_SIZE(RunInfos, 34);

// The host image enumeration routine handed to EnumElts.
using EnumRoutine = int32_t(OMBRIX_STDCALL*)(uint16_t* imageId, int32_t zero, int32_t pass1, int32_t pass2);

// The host's Surface object, another object type of the host: its RunData offers two
// routines, each taking the Surface object's RunData first. The loaders call them; the
// host simulator's Surface objects provide them. Both are called the caller-cleans way.
using SurfaceImageSurface = void*(OMBRIX_CDECL*)(void* surfaceRunData, int32_t image);  // null when the image has none
using SurfaceImageCount = int32_t(OMBRIX_CDECL*)(void* surfaceRunData);
struct SurfaceObject {
  HostHeader header;
  uint8_t reserved128[0x2B8 - 128];
  SurfaceImageSurface imageSurface;  // 0x2B8
  SurfaceImageCount imageCount;      // 0x2BC
};
OMBRIX_RECORD(SurfaceObject);
OMBRIX_FIELD(SurfaceObject, imageSurface, 0x2B8, SurfaceImageSurface);
OMBRIX_FIELD(SurfaceObject, imageCount, 0x2BC, SurfaceImageCount);
OMBRIX_SIZE(SurfaceObject, 0x2C0);

}  // namespace ombrix
