#pragma once
// Counts every heap allocation of the process (malloc, calloc, realloc, the aligned ones, and so
// operator new), by taking the C allocator's entry points in the program itself and handing
// each call on to the C library's own. Linked into a benchmark program only.
#include <cstddef>
#include <cstdint>
#include <string>

namespace alloccount {

// Allocations since the program started (any thread).
uint64_t count();
// Whether the counting override is in this build (a sanitizer build keeps its own allocator).
bool active();

// While recording, each allocation's call stack is kept (up to `kSites` different stacks).
void startRecording();
void stopRecording();
// Takes back what was recorded since the last startRecording (a frame that turned out not to
// be one of those looked at).
void discardRecording();
// The `top` stacks seen most often while recording, most first, as readable text.
std::string report(size_t top);

}  // namespace alloccount
