/*
 * Offers the temporary-file routines on top of the fileio layer, turning its true or false results
 * into 0 or -1. MakeTempNames sets the shared paths that RemoveTempFiles later unlinks through the
 * current disk.
 */
#include "app/temporary_text_files.h"

#include "fileio/copy_read.h"
#include "fileio/disk.h"
#include "fileio/temporary_file.h"

namespace vorn {

std::string tempInputPath;
std::string tempOutputPath;

int MakeTempNames() {
  tempInputPath.clear();
  tempOutputPath.clear();
  tempInputPath = fileio::CreateTempPath("vorn-in-");
  tempOutputPath = fileio::CreateTempPath("vorn-out-");
  // A path already created stays set on failure, so RemoveTempFiles can still delete it.
  return tempInputPath.empty() || tempOutputPath.empty() ? -1 : 0;
}

void RemoveTempFiles() {
  if (!tempOutputPath.empty()) fileio::CurrentDisk().Unlink(tempOutputPath.c_str());
  if (!tempInputPath.empty()) fileio::CurrentDisk().Unlink(tempInputPath.c_str());
}

int WriteTextFile(const std::string& path, const std::string& text) {
  return fileio::WriteFile(path, text) ? 0 : -1;
}

int AppendTextFile(const std::string& path, const std::string& text) {
  return fileio::WriteFile(path, text, /*append=*/true) ? 0 : -1;
}

long AppendFileToFile(const std::string& source, const std::string& destination) {
  // The count, or the failure value, is passed on unchanged.
  return fileio::AppendFile(source, destination);
}

int ReadTextFile(const std::string& path, std::string& text) {
  // A read that fails on the way gives part of the file, not the file.
  return fileio::ReadFile(path, text) ? 0 : -1;
}

}  // namespace vorn
