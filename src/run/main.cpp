#include <new>

#include "run/driver.h"
#include "store/tablesize.h"

int main(int argc, char** argv) {
  // Every table is created with its own check; this catches what is left (a
  // buffer of the serial phases), so a failed allocation still ends with a message.
  try {
    return tav::run(argc, argv);
  } catch (const std::bad_alloc&) {
    tav::out_of_memory("run");
  }
}
