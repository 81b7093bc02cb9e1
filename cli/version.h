/*
 * Lets other code read the version text.
 */
#pragma once
namespace vorn {
/* The result is a string literal: never free it. */
const char* VornVersion();
}
