/*
 * Holds a side phase's console text, memory checks and run end until the main thread gives them
 * out. A thread-local pointer names the Held that hold_text and hold_end fill; HoldHere sets it
 * and restores it on scope exit. give_out replays the events in order. Started Beside objects are
 * listed under a mutex, so wait_for_beside can join each before the run ends.
 */
#include "base/held.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "base/tablesize.h"
#include "base/fail.h"

namespace tav {

namespace {

thread_local Held* t_held = nullptr;

std::mutex g_mu;
std::vector<Beside*> g_running;

void delist(Beside* b) {
  std::lock_guard<std::mutex> lk(g_mu);
  const auto it = std::find(g_running.begin(), g_running.end(), b);
  if (it != g_running.end()) g_running.erase(it);
}

}  // namespace

Held* holding() { return t_held; }

void hold_text(Held& h, std::string_view text) {
  // Text after a memory check opens a new event, so adjacent text merges while its place among the
  // checks is kept.
  if (h.events.empty() || h.events.back().check) h.events.emplace_back();
  h.events.back().text.append(text);
}

void hold_end(Held& h, int status, std::string_view line, bool code) {
  h.ended = true;
  h.code = code;
  h.status = status;
  h.line.assign(line);
  throw HeldEnd{};
}

HoldHere::HoldHere(Held* h) : before_(t_held) {
  if (h != nullptr) t_held = h;
}
HoldHere::~HoldHere() { t_held = before_; }

void Beside::enlist(Beside* b) {
  std::lock_guard<std::mutex> lk(g_mu);
  g_running.push_back(b);
}

void Beside::wait() {
  if (thread_.joinable()) thread_.join();
  delist(this);
}

Beside::~Beside() { wait(); }

void give_out(Held& h) {
  Held* into = holding();
  for (const Held::Event& e : h.events) {
    if (e.check) {
      claim_group(e.text, e.bytes, e.overflow);
    } else if (into != nullptr) {
      hold_text(*into, e.text);
    } else {
      std::fwrite(e.text.data(), 1, e.text.size(), stdout);
    }
  }
  h.events.clear();
  if (!h.ended) return;
  h.ended = false;
  if (h.code) stop_code(h.status, h.line);
  fail(h.status, h.line);
}

void Beside::give_out() {
  wait();
  tav::give_out(held_);
}

void wait_for_beside() {
  std::vector<Beside*> running;
  {
    std::lock_guard<std::mutex> lk(g_mu);
    // The list is copied so that each wait, which takes the mutex again to delist, runs without
    // holding it.
    running = g_running;
  }
  for (Beside* b : running) b->wait();
}

}  // namespace tav
