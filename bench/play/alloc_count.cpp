/*
 * Counts the process's heap requests and, while recording is on, groups them by call stack. The
 * allocator entry points defined here go through counted(), which raises one atomic total and
 * hands over to record() when the recording flag is set, before the request goes on to the C
 * library. record() keeps stacks as raw addresses in a fixed hash table, so nothing is turned into
 * names until report() runs. Tallies add up across recordings: startRecording() resets only the
 * list of recent hits, which discardRecording() uses to subtract them again. Call report() with
 * recording off, since it allocates and would change the table it is reading.
 */
#include "alloc_count.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// With the override left out, count() stays at 0 and active() returns false.
#define TC_ALLOC_COUNT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TC_ALLOC_COUNT 0
#endif
#endif
#ifndef TC_ALLOC_COUNT
#define TC_ALLOC_COUNT 1
#endif

namespace {

std::atomic<uint64_t> gCount{0};

constexpr size_t kSites = 4096;
constexpr int kDepth = 14;
// One distinct stack. A hash of 0 marks a free slot, and a slot once taken keeps its hash even if
// its count falls back to 0.
struct Site {
  uint64_t hash = 0;
  uint64_t count = 0;
  int depth = 0;
  void* frames[kDepth] = {};
};
Site gSites[kSites];
std::atomic<bool> gRecording{false};
// Per thread, so a nested request skips only its own recording; counted() has already added it to
// the total.
thread_local bool tInside = false;
// The sites recorded since recording last started, to take back.
constexpr size_t kRecent = 1 << 16;
uint32_t gRecent[kRecent];
size_t gRecentCount = 0;

// The counter runs on past the array's end while only the first 65536 hits are stored, so readers
// must clamp it.
void remember(size_t site) {
  if (gRecentCount < kRecent) gRecent[gRecentCount] = static_cast<uint32_t>(site);
  ++gRecentCount;
}

void record() {
  if (tInside) return;  // backtrace() itself, or the table, asked for memory
  tInside = true;
  void* frames[kDepth + 2];
  const int n = backtrace(frames, kDepth + 2);
  // The first two are this function and the allocator's entry point.
  const int depth = std::max(0, n - 2);
  uint64_t h = 1469598103934665603ULL;
  for (int i = 0; i < depth; ++i) h = (h ^ reinterpret_cast<uintptr_t>(frames[i + 2])) * 1099511628211ULL;
  // Keeps 0 free to mean an empty slot.
  if (h == 0) h = 1;
  // Linear probing from the hash's home slot. With all 4096 slots taken by other stacks the loop
  // runs out and this stack is not recorded, though the total still includes it.
  for (size_t probe = 0; probe < kSites; ++probe) {
    const size_t at = (h + probe) % kSites;
    Site& s = gSites[at];
    if (s.hash == h) {
      ++s.count;
      remember(at);
      break;
    }
    if (s.hash == 0) {
      s.hash = h;
      s.count = 1;
      s.depth = depth;
      std::copy(frames + 2, frames + 2 + depth, s.frames);
      remember(at);
      break;
    }
  }
  tInside = false;
}

inline void counted() {
  gCount.fetch_add(1, std::memory_order_relaxed);
  if (gRecording.load(std::memory_order_relaxed)) record();
}

// A function the dynamic symbol table does not name (a static one, a coroutine's body): asks
// addr2line, which reads the program's own symbols.
std::string fromAddr2line(const std::string& binary, const std::string& offset) {
  std::string cmd = "addr2line -f -C -e '" + binary + "' " + offset + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  char line[1024] = {};
  std::string name;
  if (std::fgets(line, sizeof line, p)) name = line;
  pclose(p);
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name == "??" ? std::string() : name;
}

std::string readable(const char* symbol) {
  // "binary(mangled+0x12) [0x...]": the mangled name made readable, the offset kept.
  std::string s = symbol;
  const auto open = s.find('('), plus = s.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos) return s;
  std::string out;
  // No name before the plus, as in "prog(+0x1a2b) [0x...]": only the binary and the offset can
  // identify the function.
  if (plus == open + 1) {
    const auto close = s.find(')', plus);
    out = fromAddr2line(s.substr(0, open), s.substr(plus + 1, close - plus - 1));
    if (out.empty()) return s;
  } else {
    const std::string mangled = s.substr(open + 1, plus - open - 1);
    int status = 0;
    char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !name) return s;
    out = name;
    std::free(name);
    out += s.substr(plus, s.find(')', plus) - plus);
  }
  if (out.size() > 160) out = out.substr(0, 157) + "...";
  return out;
}

}  // namespace

#if TC_ALLOC_COUNT
extern "C" {
// The C library's own entry points; calling plain malloc from the override would come straight
// back into it.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);

void* malloc(size_t n) {
  counted();
  return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
  counted();
  return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
  counted();
  return __libc_realloc(p, n);
}
void* memalign(size_t align, size_t n) {
  counted();
  return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) {
  counted();
  return __libc_memalign(align, n);
}
int posix_memalign(void** out, size_t align, size_t n) {
  // The alignment must be a power of two no smaller than a pointer: 24 fails because 24 & 23 is
  // 16. A rejected call is not counted.
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
  counted();
  void* p = __libc_memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(size_t n) {
  counted();
  return __libc_valloc(n);
}
void* pvalloc(size_t n) {
  counted();
  return __libc_pvalloc(n);
}
}
#endif

namespace alloccount {

uint64_t count() { return gCount.load(std::memory_order_relaxed); }
bool active() { return TC_ALLOC_COUNT != 0; }

void startRecording() {
  void* warm[4];
  backtrace(warm, 4);  // loads the unwinder now, not inside an allocation
  gRecentCount = 0;
  gRecording = true;
}

void stopRecording() { gRecording = false; }

void discardRecording() {
  // A site brought down to 0 stays in the table, so probing still works, and report() skips it.
  for (size_t i = 0; i < std::min(gRecentCount, kRecent); ++i) --gSites[gRecent[i]].count;
  gRecentCount = 0;
}

std::string report(size_t top) {
  std::vector<const Site*> sites;
  uint64_t total = 0;
  for (const Site& s : gSites)
    if (s.hash && s.count > 0) {
      sites.push_back(&s);
      total += s.count;
    }
  std::sort(sites.begin(), sites.end(), [](const Site* a, const Site* b) { return a->count > b->count; });
  // By the first caller that is neither the allocator nor the standard library: who asked.
  auto library = [](const std::string& f) {
    for (const char* p : {"operator new", "malloc", "calloc", "realloc", "std::", "void std::", "__gnu", "bool std::"})
      if (f.rfind(p, 0) == 0) return true;
    return false;
  };
  std::vector<std::pair<std::string, uint64_t>> callers;
  std::vector<std::vector<std::string>> stacks;
  // Walks the sites in sorted order, so stacks[k] belongs to sites[k] in the listing below.
  for (const Site* s : sites) {
    char** names = backtrace_symbols(const_cast<void* const*>(s->frames), s->depth);
    std::vector<std::string> lines;
    for (int i = 0; i < s->depth; ++i) lines.push_back(names ? readable(names[i]) : std::string("?"));
    // backtrace_symbols returns the array and its strings as one block, so a single free releases
    // both.
    std::free(names);
    std::string who = "?";
    for (const std::string& l : lines)
      if (!library(l)) {
        // Cutting the offset merges calls from different places in one function: "foo()+0x12" and
        // "foo()+0x40" both add to "foo()".
        who = l.substr(0, l.rfind('+') == std::string::npos ? l.size() : l.rfind('+'));
        break;
      }
    auto it = std::find_if(callers.begin(), callers.end(), [&](auto& c) { return c.first == who; });
    if (it == callers.end())
      callers.emplace_back(who, s->count);
    else
      it->second += s->count;
    stacks.push_back(std::move(lines));
  }
  std::sort(callers.begin(), callers.end(), [](auto& a, auto& b) { return a.second > b.second; });
  std::string out = std::to_string(total) + " allocations recorded at " + std::to_string(sites.size()) +
                    " stacks; by the first caller outside the allocator and the standard library:\n";
  for (size_t k = 0; k < std::min(top, callers.size()); ++k)
    out += "  " + std::to_string(callers[k].second) + "  " + callers[k].first + "\n";
  out += "\nThe stacks seen most:\n";
  for (size_t k = 0; k < std::min(top, sites.size()); ++k) {
    out += "\n" + std::to_string(sites[k]->count) + " allocations:\n";
    for (const std::string& l : stacks[k]) out += "    " + l + "\n";
  }
  return out;
}

}  // namespace alloccount
