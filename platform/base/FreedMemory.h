#pragma once

// The C library hands memory freed at the top of the heap back to the system
// as soon as more than 128 KB lie free there. A month's bill list holds tens
// of megabytes of rows: each refresh then took the same memory back from the
// system page by page, which cost a third of the refresh on the server. Kept
// by the process instead, it is used again; what the program holds stays at
// the most its largest list took. Call first thing in main().
namespace FreedMemory {
void keep();
}
