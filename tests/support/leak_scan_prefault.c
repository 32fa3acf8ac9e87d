/* Linked into every executable of the sanitizer build: before main, when the leak check will
 * run at exit, fill in the writable segments of the executable and its libraries in one call
 * each, instead of a page fault for each of their pages.
 *
 * Why: the leak check at exit reads every writable segment for pointers into the heap. The
 * executable's own .bss holds the sanitizer runtime's big tables (the stack depot alone is over
 * 8 MB), mostly untouched until that scan, which then faults them in page by page: some 2,300
 * faults, over 100 ms of processor time a process on a machine whose page faults are slow, and
 * the tests start over a thousand such processes. One madvise(MADV_POPULATE_WRITE) a segment
 * costs a fraction of that. Nothing the check reads changes: the pages read as the zeros they
 * were, and the same memory is scanned.
 *
 * The executable's zero-filled part goes further: its whole 2 MB stretches are backed by huge
 * pages, set up before the static initialisers run. On a virtual machine that pages in software a
 * page made ready ahead still costs the process a slow first touch, a 4 KB page at a time: the
 * scan, and the stack depot's writes all over its table, touched some 2,000 of them. Huge pages
 * take one such step for 2 MB.
 *
 * Where leak checking is off the scan never comes, and nothing is done; where the kernel refuses
 * (before Linux 5.14, or without huge pages), the pages come in as before. */
#define _GNU_SOURCE
#include <errno.h>
#include <link.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_HUGEPAGE
#define MADV_HUGEPAGE 14
#endif
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif
#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

/* The sanitizer runtime's own default options (a weak hook: an executable may define them). */
extern const char* __asan_default_options(void) __attribute__((weak));

/* The last detect_leaks=... in `options` (the runtime's syntax: name=value pairs parted by
 * spaces, commas, colons, tabs or newlines), or `current` when it names none. */
static int DetectLeaksIn(const char* options, int current) {
  static const char kName[] = "detect_leaks=";
  static const char kSeparators[] = " ,:\t\n\r";
  if (!options) return current;
  for (const char* p = options; *p;) {
    size_t len = strcspn(p, kSeparators);
    if (len > sizeof kName - 1 && strncmp(p, kName, sizeof kName - 1) == 0) {
      const char* value = p + sizeof kName - 1;
      size_t value_len = len - (sizeof kName - 1);
      if ((value_len == 1 && *value == '0') || (value_len == 2 && !strncmp(value, "no", 2)) ||
          (value_len == 5 && !strncmp(value, "false", 5)))
        current = 0;
      else if ((value_len == 1 && *value == '1') || (value_len == 3 && !strncmp(value, "yes", 3)) ||
               (value_len == 4 && !strncmp(value, "true", 4)))
        current = 1;
    }
    p += len;
    p += strspn(p, kSeparators);
  }
  return current;
}

/* The value of `name` in the environment `env` (getenv is not ready before libc's own start). */
static const char* EnvValue(char** env, const char* name) {
  size_t len = strlen(name);
  for (; env && *env; ++env)
    if (strncmp(*env, name, len) == 0 && (*env)[len] == '=') return *env + len + 1;
  return NULL;
}

/* Whether the runtime will check for leaks at exit: on by default on Linux, then as its default
 * options, ASAN_OPTIONS and LSAN_OPTIONS say, in the order it reads them. */
static int LeakCheckOn(char** env) {
  int on = 1;
  if (__asan_default_options) on = DetectLeaksIn(__asan_default_options(), on);
  on = DetectLeaksIn(EnvValue(env, "ASAN_OPTIONS"), on);
  on = DetectLeaksIn(EnvValue(env, "LSAN_OPTIONS"), on);
  return on;
}

struct Populating {
  uintptr_t page;
  int refused; /* the kernel knows no MADV_POPULATE_*: stop asking */
};

static void PopulateAs(struct Populating* state, uintptr_t begin, uintptr_t end, int advice) {
  begin &= ~(state->page - 1);
  end = (end + state->page - 1) & ~(state->page - 1);
  if (state->refused || end <= begin) return;
  if (madvise((void*)begin, end - begin, advice) != 0 && errno == EINVAL) state->refused = 1;
}

/* The part of a segment read from the file (.data) is mapped for reading, as the scan's faults
 * would: copying each page for writing, as the process does only for the few it writes, costs
 * several times more. The zero-filled rest (.bss) is made for writing: read, it would map the
 * shared zero page, and every page the run then writes (the stack depot's hash table takes
 * writes all over) would fault again. */
static void Populate(struct Populating* state, uintptr_t begin, uintptr_t file_end,
                     uintptr_t end) {
  if (file_end > end) file_end = end;
  if (file_end < begin) file_end = begin;
  PopulateAs(state, begin, file_end, MADV_POPULATE_READ);
  PopulateAs(state, file_end, end, MADV_POPULATE_WRITE);
}

/* Each writable loaded segment of a module, less its part made read-only after relocation (a
 * write-populate of read-only pages fails, and those were written by the relocation anyway). */
static int PopulateModule(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  struct Populating* state = data;
  uintptr_t relro_begin = 0, relro_end = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)* ph = &info->dlpi_phdr[i];
    if (ph->p_type == PT_GNU_RELRO) {
      relro_begin = (info->dlpi_addr + ph->p_vaddr) & ~(state->page - 1);
      relro_end = (info->dlpi_addr + ph->p_vaddr + ph->p_memsz) & ~(state->page - 1);
    }
  }
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)* ph = &info->dlpi_phdr[i];
    if (ph->p_type != PT_LOAD || !(ph->p_flags & PF_W)) continue;
    uintptr_t begin = info->dlpi_addr + ph->p_vaddr;
    uintptr_t file_end = begin + ph->p_filesz;
    uintptr_t end = begin + ph->p_memsz;
    if (relro_end > relro_begin && begin < relro_end && end > relro_begin) {
      Populate(state, begin, file_end, relro_begin);
      begin = relro_end > begin ? relro_end : begin;
    }
    Populate(state, begin, file_end, end);
  }
  return state->refused;
}

/* The whole 2 MB stretches of the executable's zero-filled memory in huge pages, made ready. The
 * sanitizer runtime's start has touched a few of their pages already: those stretches are
 * collapsed into huge pages (Linux 6.1), their pages copied; the untouched ones come in as huge
 * pages when made ready. */
static void BackZeroFilledMemoryWithHugePages(void) {
  const ElfW(Phdr)* phdr = (const ElfW(Phdr)*)getauxval(AT_PHDR);
  size_t count = getauxval(AT_PHNUM);
  if (!phdr || !count) return;
  /* Where a position-independent executable was loaded: told by its program headers' own
   * entry, without which nothing is done. */
  uintptr_t bias = 0;
  int told = 0;
  for (size_t i = 0; i < count; ++i)
    if (phdr[i].p_type == PT_PHDR) {
      bias = (uintptr_t)phdr - phdr[i].p_vaddr;
      told = 1;
    }
  if (!told) return;
  const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE), huge = (uintptr_t)2 << 20;
  for (size_t i = 0; i < count; ++i) {
    const ElfW(Phdr)* ph = &phdr[i];
    if (ph->p_type != PT_LOAD || !(ph->p_flags & PF_W)) continue;
    /* The zero-filled pages after the file's part are memory of their own (the file's last page
     * stays a copy of the file). */
    uintptr_t zeros = (bias + ph->p_vaddr + ph->p_filesz + page - 1) & ~(page - 1);
    uintptr_t begin = (zeros + huge - 1) & ~(huge - 1);
    uintptr_t end = (bias + ph->p_vaddr + ph->p_memsz) & ~(huge - 1);
    if (end <= begin || madvise((void*)begin, end - begin, MADV_HUGEPAGE) != 0) continue;
    /* One stretch at a time: the call stops at the first it refuses, one with no page yet. */
    for (uintptr_t stretch = begin; stretch < end; stretch += huge)
      madvise((void*)stretch, huge, MADV_COLLAPSE);
    madvise((void*)begin, end - begin, MADV_POPULATE_WRITE);
  }
}

/* Whether leak checking is on, as told before main. */
static int g_leak_check_on;

/* Before the static initialisers, right after the sanitizer runtime's own start (whose entry
 * comes first on the link line): they fill in the stack depot. */
static void PrepareTheExecutablesMemory(int argc, char** argv, char** env) {
  (void)argc;
  (void)argv;
  g_leak_check_on = LeakCheckOn(env);
  if (!g_leak_check_on) return;
  int saved_errno = errno;
  BackZeroFilledMemoryWithHugePages();
  errno = saved_errno;
}
__attribute__((section(".preinit_array"), used)) static void (*const kPrepareTheExecutablesMemory)(
    int, char**, char**) = PrepareTheExecutablesMemory;

/* Early, so that the whole run finds the pages there. */
__attribute__((constructor(101))) static void PopulateWhatTheLeakCheckScans(void) {
  if (!g_leak_check_on) return;
  int saved_errno = errno;
  struct Populating state = {(uintptr_t)sysconf(_SC_PAGESIZE), 0};
  dl_iterate_phdr(PopulateModule, &state);
  errno = saved_errno;
}
