// libgit2, opened on first use rather than linked: binding it and its
// dependencies costs every run several milliseconds, and only a folder walk
// needs it.
#pragma once

#include <git2.h>
#include <git2/sys/config.h>
#include <git2/sys/repository.h>

#include <string>

namespace vorn::cli {

// The libgit2 functions the tree walk calls.
struct GitApi {
  decltype(&git_libgit2_init) libgit2_init;
  decltype(&git_libgit2_shutdown) libgit2_shutdown;
  decltype(&git_libgit2_opts) libgit2_opts;
  decltype(&git_error_last) error_last;
  decltype(&git_buf_dispose) buf_dispose;
  decltype(&git_repository_open_ext) repository_open_ext;
  decltype(&git_repository_new) repository_new;
  decltype(&git_repository_free) repository_free;
  decltype(&git_repository_workdir) repository_workdir;
  decltype(&git_repository_set_config) repository_set_config;
  decltype(&git_config_new) config_new;
  decltype(&git_config_free) config_free;
  decltype(&git_ignore_add_rule) ignore_add_rule;
  decltype(&git_ignore_path_is_ignored) ignore_path_is_ignored;
};

// The library the build was configured with, opened and initialised once
// per process; null when it cannot be opened or lacks a function.
const GitApi* SystemGitApi();

// Opens the library named soname and fills api; on failure returns false
// and says why in error. The handle stays open for the process.
bool LoadGitApi(const char* soname, GitApi& api, std::string& error);

}  // namespace vorn::cli
