// A phase run beside the main thread's phases: what it writes on standard output,
// the memory checks of its tables and the end of the run it may come to are held
// while it runs, and given out by the main thread at the phase's place in the run.
// Standard output, the exit status and which failure ends a run are then those of
// the phases run one after another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace tav {

struct Held {
  // In order: text for standard output, or a memory check (TablePlan::claim).
  struct Event {
    bool check = false;
    std::string text;  // text, or the tables' name of a check
    uint64_t bytes = 0;
    bool overflow = false;
  };
  std::vector<Event> events;
  bool ended = false;  // the phase came to an end of the run
  bool code = false;   // ... by a stop code (written on standard error too)
  int status = 0;
  std::string line;  // its message line
};

// The Held of the calling thread, or nullptr when it writes and ends the run itself.
Held* holding();

// Thrown in a holding thread where the run would end; the phase stops there.
struct HeldEnd {};

// Records on the holding thread; the functions of console.h, fail.h and
// tablesize.h call these when holding() is set.
void hold_text(Held& h, std::string_view text);
[[noreturn]] void hold_end(Held& h, int status, std::string_view line, bool code);

// Holds on the calling thread into h while it lives (the main thread, while a phase
// beside it is to be given out before its own); nothing with nullptr.
class HoldHere {
 public:
  explicit HoldHere(Held* h);
  HoldHere(const HoldHere&) = delete;
  HoldHere& operator=(const HoldHere&) = delete;
  ~HoldHere();

 private:
  Held* before_;
};

// Gives out what `h` held, as give_out() below: on a holding thread, into its Held.
void give_out(Held& h);

// Runs a phase on a thread of its own, holding. give_out() waits for it and then
// writes its text, makes its memory checks and ends the run where it did (a check
// that fails ends the run with its message at that place). A run that ends on the
// main thread first waits for the phase, which only reads and fills what no other
// phase touches until it is given out.
class Beside {
 public:
  Beside() = default;
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;
  ~Beside();

  // Starts the phase; false when no thread could be made (the caller then runs the
  // phase itself).
  template <class F>
  bool start(F&& phase) {
    enlist(this);
    try {
      thread_ = std::thread([this, phase]() mutable {
        HoldHere hold(&held_);
        try {
          phase();
        } catch (const HeldEnd&) {
        }
      });
    } catch (const std::system_error&) {
      wait();
      return false;
    }
    return true;
  }
  bool started() const { return thread_.joinable(); }
  void give_out();
  // Waits for the phase (the run is ending).
  void wait();

 private:
  static void enlist(Beside* b);
  std::thread thread_;
  Held held_;
};

// Waits for every phase still running beside the main thread.
void wait_for_beside();

}  // namespace tav
