/*
 * Loads libgit2 at run time and exposes it as a table of function pointers. LoadGitApi opens a
 * library by name and resolves each entry through Bind; SystemGitApi keeps one such table in a
 * static object that calls init after a successful load and shutdown when the process ends. Its
 * callers get a pointer to that table, or null when loading failed.
 */
#include "cli/git_library.h"

#include <dlfcn.h>

namespace vorn::cli {

namespace {

template <typename Fn>
bool Bind(void* handle, const char* name, Fn& fn, std::string& error) {
  fn = reinterpret_cast<Fn>(dlsym(handle, name));
  if (!fn) error = std::string(name) + " not found";
  return fn != nullptr;
}

// Keeps the library initialised until the process ends.
struct SystemLibrary {
  GitApi api{};
  bool loaded = false;
  SystemLibrary() {
    std::string error;
    loaded = LoadGitApi(VORN_LIBGIT2_SONAME, api, error);
    if (loaded) api.libgit2_init();
  }
  ~SystemLibrary() {
    if (loaded) api.libgit2_shutdown();
  }
};

}  // namespace

bool LoadGitApi(const char* soname, GitApi& api, std::string& error) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = why ? why : std::string(soname) + ": cannot be opened";
    return false;
  }
  // The && chain stops at the first missing symbol, so error names that one.
  const bool bound = Bind(handle, "git_libgit2_init", api.libgit2_init, error) &&
                     Bind(handle, "git_libgit2_shutdown", api.libgit2_shutdown, error) &&
                     Bind(handle, "git_libgit2_opts", api.libgit2_opts, error) &&
                     Bind(handle, "git_error_last", api.error_last, error) &&
                     Bind(handle, "git_buf_dispose", api.buf_dispose, error) &&
                     Bind(handle, "git_repository_open_ext", api.repository_open_ext, error) &&
                     Bind(handle, "git_repository_new", api.repository_new, error) &&
                     Bind(handle, "git_repository_free", api.repository_free, error) &&
                     Bind(handle, "git_repository_workdir", api.repository_workdir, error) &&
                     Bind(handle, "git_repository_set_config", api.repository_set_config, error) &&
                     Bind(handle, "git_config_new", api.config_new, error) &&
                     Bind(handle, "git_config_free", api.config_free, error) &&
                     Bind(handle, "git_ignore_add_rule", api.ignore_add_rule, error) &&
                     Bind(handle, "git_ignore_path_is_ignored", api.ignore_path_is_ignored, error);
  if (!bound) {
    // Closing the handle may unmap the library, so the pointers already bound are cleared rather
    // than left dangling.
    dlclose(handle);
    api = GitApi{};
  }
  return bound;
}

const GitApi* SystemGitApi() {
  // Built on the first call, while other threads calling at the same time wait; a failed load is
  // remembered too and not tried again.
  static SystemLibrary library;
  return library.loaded ? &library.api : nullptr;
}

}  // namespace vorn::cli
