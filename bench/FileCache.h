#pragma once

#include <QString>

// The system's file cache for a shop's database file.
namespace FileCache {
// Reads the file through once, so that the system's cache holds what it
// can of it, as on a counter that has been open for the day. Returns the
// share of the file's pages the cache holds afterwards (0 to 1), or -1
// where the file cannot be read.
double warm(const QString &path);
}
