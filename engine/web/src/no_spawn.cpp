// A page starts no programs: the desktop's reminder scheduler finds that out here and keeps its
// reminders in a file instead, as it does where no user service manager runs.
#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawnp(pid_t* /*pid*/, const char* /*file*/, const posix_spawn_file_actions_t* /*actions*/,
                            const posix_spawnattr_t* /*attrs*/, char* const /*argv*/[], char* const /*envp*/[]) {
  return ENOSYS;
}
