// The temporary files of the formatting commands and the routines that move
// text through them. No line-end translation anywhere: every byte is written
// and read unchanged.
#pragma once

#include <string>

namespace vorn {

// Refilled at the start of every command that uses them; the command removes
// both files before it ends.
extern std::string tempInputPath;   // text handed to the engine, then the result put together
extern std::string tempOutputPath;  // the engine's output

// Empties both paths, then creates two fresh files (mode 0600, in the user's
// temporary directory) and puts their names into tempInputPath and
// tempOutputPath, in that order. 0, or -1 when a file could not be created.
int MakeTempNames();
// Removes both files, output first, ignoring errors.
void RemoveTempFiles();

// Creates or empties the file and writes text. 0, or -1 when it cannot be opened.
int WriteTextFile(const std::string& path, const std::string& text);
// As WriteTextFile, but appends, creating the file if missing.
int AppendTextFile(const std::string& path, const std::string& text);
// Appends every byte of source to destination: the number of bytes copied, or
// -1 when either file cannot be opened (nothing is copied then) or a read or
// write fails on the way (the destination may then hold part of source).
long AppendFileToFile(const std::string& source, const std::string& destination);
// Empties text, then reads the whole file into it. 0, or -1 when it cannot be
// opened or a read fails.
int ReadTextFile(const std::string& path, std::string& text);

}  // namespace vorn
