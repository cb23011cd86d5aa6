// Threads the machine lets this process start.
#pragma once

namespace tav {

// Starts up to want - 1 helper threads at once (the calling thread is the first),
// lets them end, and returns how many threads could run together (1 .. want). A
// thread team that cannot be created would end the process inside the threading
// run time, without a message of ours; asking first lets the run go on with fewer.
int startable_threads(int want);
// startable_threads(want), with a line on standard error when that is fewer.
int usable_threads(int want);

}  // namespace tav
