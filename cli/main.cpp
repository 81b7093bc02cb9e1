// vorn-format: lays out SQL text from files or standard input.
#include "cli/run.h"

int main(int argc, char** argv) { return vorn::cli::RunVornFormat(argc, argv); }
