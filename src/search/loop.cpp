// The animal loop. Threads take genotyped indexes one at a time from a shared
// counter (later rows scan more candidates, so equal blocks would not be equal
// work). Each animal's lines are collected in a slot of a ring of `window` buffers
// and committed whole, in increasing genotyped index, by whichever thread finds
// the next index finished; so the reports and standard output are the same with any
// thread count. A thread waits before starting an index only when the ring is full.
// Taking a slot and handing in a finished one take no lock: a lock per animal would
// make the threads meet in the kernel thousands of times a second.
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "base/fail.h"
#include "base/tablesize.h"
#include "base/threads.h"
#include "search/fast/fast.h"
#include "search/report.h"
#include "search/search.h"
#include "search/state.h"
#include "text/statusline.h"

namespace tav {

namespace {

// Progress of a long search on the status line: animals committed of ngeno, rate
// and time left, at most four times a second.
class Progress {
 public:
  explicit Progress(int32_t total) : total_(total), start_(Clock::now()), last_(start_) {}
  void update(int32_t done) {
    if (!line_.on()) return;
    const auto now = Clock::now();
    if (now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    const double secs = std::chrono::duration<double>(now - start_).count();
    const double rate = secs > 0 ? done / secs : 0.0;
    const double left = rate > 0 ? (total_ - done) / rate : 0.0;
    char text[128];
    std::snprintf(text, sizeof text, "%d of %d animals searched, %.0f/s, %.0f s left", done, total_, rate, left);
    line_.show(text);
  }

 private:
  using Clock = std::chrono::steady_clock;
  StatusLine line_;
  int32_t total_;
  Clock::time_point start_, last_;
};

struct Committer {
  OutFile& best;
  OutFile& extra;
  int32_t& nsearched;
  CheckTally& tally;
  int32_t window;
  std::vector<Out> ring;
  std::vector<std::atomic<int8_t>> done;  // per slot: 0 pending, 1 searched, 2 skipped
  std::atomic<int32_t> next{1};           // lowest index not yet committed
  std::atomic<bool> writing{false};       // a thread is committing
  std::atomic<int32_t> waiting{0};        // threads waiting for room
  std::mutex mu;                          // only for waiting when the ring is full
  std::condition_variable room;
  Progress progress;

  Committer(OutFile& b, OutFile& e, int32_t& ns, CheckTally& t, int32_t w, int32_t total)
      : best(b), extra(e), nsearched(ns), tally(t), window(w), ring(static_cast<size_t>(w)), done(static_cast<size_t>(w)),
        progress(total) {}

  void count_checks(const Out& o) {
    tally.sires += o.sirecheck != 0;
    tally.sires_rejected += o.sirecheck < 0;
    tally.dams += o.damcheck != 0;
    tally.dams_rejected += o.damcheck < 0;
    tally.both += o.sirecheck != 0 && o.damcheck != 0;
    tally.both_rejected += o.sirecheck < 0 && o.damcheck < 0;
  }

  Out& slot(int32_t gi) { return ring[static_cast<size_t>(gi % window)]; }
  std::atomic<int8_t>& done_of(int32_t gi) { return done[static_cast<size_t>(gi % window)]; }

  void wait_for_room(int32_t gi) {
    if (gi - next.load() < window) return;
    std::unique_lock<std::mutex> lk(mu);
    waiting.fetch_add(1);
    room.wait(lk, [&] { return gi - next.load() < window; });
    waiting.fetch_sub(1);
  }

  // Marks gi finished and, unless another thread is at it, writes every finished
  // animal from `next` on. A thread that finds another committing leaves its
  // animal to it: that one looks once more after it stops.
  void finish(int32_t gi, bool searched) {
    done_of(gi).store(searched ? 1 : 2);
    for (;;) {
      bool idle = false;
      if (!writing.compare_exchange_strong(idle, true)) return;
      const int32_t first = next.load();
      int32_t at = first;
      for (;;) {
        std::atomic<int8_t>& d = done_of(at);
        const int8_t v = d.load();
        if (v == 0) break;
        Out& o = slot(at);
        if (v == 1) {
          ++nsearched;
          count_checks(o);
          best.write(o.best);
          extra.write(o.extra);
          if (!o.con.empty()) std::fwrite(o.con.data(), 1, o.con.size(), stdout);
        }
        o.clear();
        d.store(0);
        next.store(++at);
      }
      if (at != first) progress.update(at - 1);
      writing.store(false);
      if (at != first && waiting.load() > 0) {
        std::lock_guard<std::mutex> lk(mu);
        room.notify_all();
      }
      if (done_of(at).load() == 0) return;
    }
  }
};

}  // namespace

void write_report_header(OutFile& f) { f.write(kReportHeader); }

void run_search(const Store& st, OutFile& best, OutFile& extra, int32_t& nsearched, CheckTally& tally) {
  const int32_t ngeno = st.ngeno;
  if (ngeno <= 0) return;
  const int32_t n = std::max(st.xseg - 1, 0);
  const int32_t nseg = std::max({st.segs, n, 1});
  const bool priors = st.npriors >= 1;
  const int nthreads = usable_threads(std::max(omp_get_max_threads(), 1));
  // Every allocation of the search happens here, before the threads start: a table
  // that cannot be created ends the run with a message, never inside a thread.
  const uint64_t run16 = static_cast<uint64_t>(padded_run(nseg));
  const uint64_t rows1 = static_cast<uint64_t>(st.nrec) + 2;
  TablePlan plan("search work arrays (" + std::to_string(nthreads) + " threads, " + std::to_string(nseg) +
                 " segments)");
  plan.add(static_cast<uint64_t>(nthreads) * 4, static_cast<uint64_t>(nseg), sizeof(int32_t));
  plan.add(static_cast<uint64_t>(nthreads) * 2, run16, sizeof(int16_t));
  if (!st.refscan) {
    // Candidate lists: every genotyped row at most twice among the males and females,
    // twice among the daughter walks and once among the sib walks; three walk indexes.
    plan.add(static_cast<uint64_t>(st.ngeno) * 5, 1, sizeof(ScanRow));
    plan.add(3, rows1, sizeof(int32_t));
    plan.add(static_cast<uint64_t>(st.gcap) + 1, static_cast<uint64_t>(n + kBoundBlock - 1) / kBoundBlock + 1,
             sizeof(int32_t));
    plan.add(rows1, 1, sizeof(char));
    // Each thread's counters over the candidate sets. The sets themselves are an
    // aid that is left out when memory runs short (the scans then count each
    // candidate), so they are not part of the check.
    plan.add(static_cast<uint64_t>(nthreads), (static_cast<uint64_t>(st.ngeno) + 64 * kBitBlock) * 12 + 60 * static_cast<uint64_t>(n), 1);
  }
  plan.claim();
  std::vector<Work> works;
  ScanRows rows;
  try {
    // The reference scans visit every row.
    if (!st.refscan) build_scan_rows(st, rows, dam_need_of);
    works.resize(static_cast<size_t>(nthreads));
    for (Work& w : works) {
      w.create(nseg, rows);
    }
  } catch (const std::bad_alloc&) {
    out_of_memory("search work arrays");
  }
  // 256 animals a thread: with 64, a thread whose processor is taken away for a few
  // milliseconds (another program, or the host of a virtual machine) soon held up
  // the others, which found the ring full behind its animal (with a busy loop on
  // one of two processors: 20 to 120 waits, 50 to 340 ms, in a run of 80,000
  // animals; none with 256). The ring's slots keep their buffers, under a kilobyte
  // each (0.3 MB more at the peak with two threads than with 64).
  Committer com(best, extra, nsearched, tally, 256 * nthreads, ngeno);
  std::atomic<int32_t> counter{1};
  std::atomic<bool> short_of_memory{false};

#pragma omp parallel num_threads(nthreads)
  {
    Work& w = works[static_cast<size_t>(omp_get_thread_num())];
    Anim a;
    while (!short_of_memory.load(std::memory_order_relaxed)) {
      const int32_t gi = counter.fetch_add(1, std::memory_order_relaxed);
      if (gi > ngeno) break;
      com.wait_for_room(gi);
      Out& out = com.slot(gi);
      Ctx c{st, w, a, out, n, priors, st.refscan ? nullptr : &rows};
      // An animal's lines grow while it is searched; memory that runs out there ends
      // the run after the team, never inside it. The animal is handed in all the same,
      // so that no thread waits for it.
      bool searched = false;
      try {
        searched = search_animal(c, gi);
      } catch (const std::bad_alloc&) {
        short_of_memory.store(true);
        out.clear();
      }
      com.finish(gi, searched);
    }
  }
  if (short_of_memory.load()) {
    std::fflush(stdout);
    out_of_memory("lines of the search");
  }
}

}  // namespace tav
