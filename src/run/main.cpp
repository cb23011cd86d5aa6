#include "run/driver.h"

int main(int argc, char** argv) { return tav::run(argc, argv); }
