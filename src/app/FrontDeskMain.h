#pragma once

class Messages;

// The desktop program from its command line to its end: `--init-home` without a display, the usage
// text, or the start on an installation with `messages` as its message boxes. The shipped program
// and the tests' build differ only in the `messages` they hand in.
int frontDeskMain(int argc, char* argv[], Messages& messages);
