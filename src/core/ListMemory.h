#pragma once

// The windows, reports and the key server build lists of thousands of rows again and again: a month of
// records at each query, a page of a report at each preview. By default the C library gives the block
// of such a list back to the system when the list goes, and maps fresh pages for the next one; each
// fresh page is a fault into the kernel, which on a virtual machine costs several microseconds, a third
// of a month's query. Blocks below 4 MiB come from the heap instead, and up to 8 MiB freed at its top
// are kept for the next list. Bigger blocks (the login's password hash) still go back at once. Call
// it first in main(), before any thread runs.
void keepListMemoryForReuse();
