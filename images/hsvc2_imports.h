// The host services library as the plug-ins import it: one function per ordinal,
// cdecl, every argument and result 32 bits wide, bound by the loader through the
// library's DT_NEEDED entry (no dlopen). A surface lives in 16 bytes of storage the
// caller provides, an input-file object in 64 bytes. Image ids are 16 bits, passed
// widened to int32_t.
#pragma once

#include <cstdint>

extern "C" {

// Initial display size: fills left, top, right, bottom.
void HSVC2_47(int32_t application, int32_t* rect);

// Surfaces.
void HSVC2_264(void* storage16);             // constructs an empty surface
void HSVC2_286(void* surface);               // destroys a surface
int32_t HSVC2_587(void* surface);            // non-zero when the surface has an alpha channel
int32_t HSVC2_610(void* surface);            // 1 when the surface is usable
void HSVC2_342(void* source, void* target);  // copies the source surface's pixels into the target

// Buffered input files over the host's file handles.
void HSVC2_245(void* storage64);         // constructs an input-file object
void HSVC2_274(void* inputFile);         // destroys it
uint32_t HSVC2_423(int32_t fileHandle);  // current position in the file
int32_t HSVC2_363(void* inputFile, int32_t fileHandle, uint32_t start, uint32_t size);  // 0 on success

// Image filters: non-zero when the image was decoded into the surface.
int32_t HSVC2_137(void* filterManager, void* inputFile, void* surface, int32_t zero, int32_t loadFlags);

// The description of a new image, in three steps; each result feeds the next, the
// last one feeds HSVC2_162. Hot spot as 16-bit values.
int32_t HSVC2_571(void* surface, int32_t mode);
int32_t HSVC2_520(void* surface, int32_t description, int32_t hotX, int32_t hotY);
int32_t HSVC2_585(void* surface, int32_t description, int32_t zero);

// The image bank.
int32_t HSVC2_162(int32_t imageBank, int32_t description);  // new id in the low 16 bits, 0 on failure
int32_t HSVC2_169(int32_t imageBank, int32_t imageId, void* surface, int32_t zero);  // non-zero on success
void HSVC2_170(void* surface);                               // closes an opened image surface, storing its pixels
void HSVC2_163(int32_t imageBank, int32_t imageId);          // frees the image
void HSVC2_153(int32_t imageBank, int32_t imageId, void* info32);  // fills the 32-byte information record

}  // extern "C"
