// How the functions that cross a library boundary are called.
//
// The host is a 32-bit Windows program: it calls the exports, the routine tables and
// its own routines with the callee removing the arguments (stdcall), and the engine's
// entry and callbacks, the Surface object's routines and our image services with the
// caller removing them (cdecl). Every function type that crosses a boundary is
// declared once, with one of these macros; on Linux there is one convention and both
// are empty.
#pragma once

#if defined(_WIN32)
#define OMBRIX_STDCALL __attribute__((stdcall))
#define OMBRIX_CDECL __attribute__((cdecl))
#else
#define OMBRIX_STDCALL
#define OMBRIX_CDECL
#endif
