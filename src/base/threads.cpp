#include "base/threads.h"

#include <pthread.h>

#include <cstdio>
#include <vector>

namespace tav {

namespace {

// Each helper waits until every one has been started, so that they all exist at
// once, as the threads of a team do.
struct Gate {
  pthread_mutex_t mu = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t open = PTHREAD_COND_INITIALIZER;
  bool opened = false;
};

void* wait_at_gate(void* arg) {
  Gate* g = static_cast<Gate*>(arg);
  pthread_mutex_lock(&g->mu);
  while (!g->opened) pthread_cond_wait(&g->open, &g->mu);
  pthread_mutex_unlock(&g->mu);
  return nullptr;
}

}  // namespace

int startable_threads(int want) {
  if (want <= 1) return 1;
  Gate gate;
  std::vector<pthread_t> started;
  started.reserve(static_cast<size_t>(want - 1));
  for (int i = 1; i < want; ++i) {
    pthread_t t;
    if (pthread_create(&t, nullptr, wait_at_gate, &gate) != 0) break;
    started.push_back(t);
  }
  pthread_mutex_lock(&gate.mu);
  gate.opened = true;
  pthread_cond_broadcast(&gate.open);
  pthread_mutex_unlock(&gate.mu);
  for (pthread_t t : started) pthread_join(t, nullptr);
  return 1 + static_cast<int>(started.size());
}

int usable_threads(int want) {
  const int can = startable_threads(want);
  if (can < want) {
    std::fprintf(stderr, "tavrel: only %d of %d threads could be started; the run goes on with %d\n", can, want, can);
    std::fflush(stderr);
  }
  return can;
}

}  // namespace tav
