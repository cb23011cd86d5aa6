// The simulated population: every animal of pedigree.file in row order with its true
// and recorded parents, the population-only records of ../pedigrees.txt, clone
// groups, genotype-source codes and the planted pedigree errors.
//
// Animals are indexed by row - 1 (index 0 is row 1); parents are indexes, -1 = none.
// Rows are in birth-date order, so every parent, true or recorded, precedes its child.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/params.h"

namespace tsim {

// Planted errors, bits of Animal::err.
enum ErrBit : uint16_t {
  kWsSire = 1 << 0,     // wrong sire: the true sire's sire
  kWsBrother = 1 << 1,  // wrong sire: a bull with the same sire as the true one
  kWsSon = 1 << 2,      // wrong sire: a son of the true sire
  kWsHerd = 1 << 3,     // wrong sire: another bull used in the herd that year
  kWsOther = 1 << 4,    // wrong sire: another bull in service
  kWdHerd = 1 << 5,     // wrong dam: a cow of the same herd
  kWdDam = 1 << 6,      // wrong dam: the true dam's dam
  kWdSister = 1 << 7,   // wrong dam: a sister of the true dam
  kMissSire = 1 << 8,   // sire left out
  kMissDam = 1 << 9,    // dam left out
  kMissMgs = 1 << 10,   // sire of a dam left out (her calves lack a maternal grandsire)
};
inline constexpr uint16_t kWrongSire = kWsSire | kWsBrother | kWsSon | kWsHerd | kWsOther;
inline constexpr uint16_t kWrongDam = kWdHerd | kWdDam | kWdSister;

// Tokens of the error bits in the truth file, in bit order.
inline constexpr const char* kErrNames[] = {"WS:sire", "WS:brother", "WS:son",    "WS:herd",
                                            "WS:other", "WD:herd",   "WD:dam",    "WD:sister",
                                            "MS",      "MD",        "MG"};
inline constexpr int kErrKinds = 11;

enum Role : uint8_t { kCalf = 0, kCow, kAIBull, kTestBull, kHerdBull };

struct Animal {
  int32_t sire = -1, dam = -1;    // true parents
  int32_t rsire = -1, rdam = -1;  // recorded parents (pedigree.file)
  int32_t clone = -1;             // index of the group's key animal (the key points to itself)
  int32_t date = 0;               // birth date as yyyymmdd
  int32_t herd = -1;
  int32_t num = 0;                // animal number
  uint16_t err = 0;
  char sex = 'M';
  uint8_t role = kCalf;
  int8_t code = -1;               // genotype-source code; -1 = no haplotypes
  uint8_t listed = 0;             // clone group listed in clone.keys
  char country = 0;               // index into the identifier countries
};

// A record of ../pedigrees.txt only: a calf of the population outside pedigree.file.
struct OutsideRec {
  int32_t num = 0;
  int32_t sire = -1, dam = -1;  // animal indexes, -1 = none
  int32_t damnum = 0;           // number of a dam outside pedigree.file (0 = none)
  int32_t date = 0;
  char sex = 'M';
};

struct Population {
  std::vector<Animal> a;            // row order
  std::vector<OutsideRec> outside;  // population-only records
  int32_t first_year = 0, last_year = 0;
  int64_t ngeno = 0;
};

// Simulates the pedigree: herds, bulls, matings, clones and planted errors, the
// genotyped animals and their codes, animal numbers. Deterministic for a seed.
void simulate_pedigree(const SimParams& p, Population& pop);

// 17-character identifier of an animal: breed, country, number in 11 digits.
std::string animal_id(const Animal& an);

}  // namespace tsim
