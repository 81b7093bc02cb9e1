#include <gtest/gtest.h>

#include <string>

#include "batch/backup_and_format.h"

namespace vorn {
namespace {

struct BackupNameCase {
  const char* path;
  const char* backup;
};

TEST(BackupName, FollowsTheRule) {
  const BackupNameCase cases[] = {
      {"query.sql", "query.sq~"},
      {"query", "query.~"},
      {"query.c", "query.~"},
      {"name.", "name~"},
      {"a.b/readme", "a.b/readm~"},    // the only point is in a directory
      {"/tmp/x/job.pgc", "/tmp/x/job.pg~"},
      {"dir/plain", "dir/plain.~"},
      {"q.sq~", "q.sq~"},              // its own backup name
  };
  for (const auto& c : cases) EXPECT_EQ(BackupName(c.path), c.backup) << c.path;
}

}  // namespace
}  // namespace vorn
