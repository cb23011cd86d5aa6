// Placeholder phases until the haplotype readers land: they report zero records.
#include "input/hapinput.h"
#include "text/console.h"

namespace tav {

// Gives each per-genotype table a single zeroed entry and prints the console lines of the
// catalogue phase with every size and count zero, so later phases find the tables created.
void read_haplist(Store& st, TextFile&, TextFile&) {
  st.hapstride = 5;
  st.gcap = 0;
  st.ganim.assign(1, 0);
  st.grow.assign(1, 0);
  st.nhomo.assign(1, 0);
  st.typed.assign(1, 0);
  st.gclone.assign(1, 0);
  // Two rows of hapstride entries: with hapstride 5 that is 10 zeros.
  st.hap.assign(static_cast<size_t>(2 * st.hapstride), 0);
  say_empty();
  say(FreeLine().text("maxhap maxlen segs = ").num(0).num(0).num(0));
  say(FreeLine().num(0).text(" records read from hap.list/hap.listpriors"));
}
void read_haplotypes(Store&, TextFile&, TextFile*) {}
void count_homozygosity(Store&) {}
void read_filled(Store&, TextFile&, TextFile*) {
  say(FreeLine().num(0).text(" records read from hap.filled (unit 27)"));
  say_empty();
}
void write_newanimhap(Store&, OutFile&) {}
// The record count stands between two empty lines.
void read_clonekeys(Store&, TextFile&) {
  say_empty();
  say(FreeLine().num(0).text(" records read from clone.keys"));
  say_empty();
}

}  // namespace tav
