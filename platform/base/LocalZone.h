#pragma once

// The C library works out local times from the zone in TZ; while TZ is unset
// it looks at /etc/localtime again at every conversion, a file-system call
// for each date the program reads or binds, dearer than the statement that
// read it. Named in TZ, the same system zone is read once. Call first thing
// in main(), before any thread starts; a TZ already set is left as it is.
namespace LocalZone {
void readOnce();
}
