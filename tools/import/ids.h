// Identifiers and animal numbers. Animal number n is the nth animal (at most
// 99,999,999); its 17-character identifier is the original ID when tavrel can read it
// back as one (at most 17 printable characters, no blank, comma or quote) and
// otherwise "TAV" and the number in eight digits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/log.h"

namespace timp {

inline constexpr int64_t kMaxAnimalNumber = 99999999;

// Whether `id` can stand as it is in pedigree.file's identifier field.
bool fits_identifier(const std::string& id);

// Identifiers of the animals numbered 1, 2, ... whose original IDs are `orig`; the
// first kept.size() keep the identifiers of `kept` (an earlier import's), and no
// later one takes any of those. Every generated one is logged. Throws InputError
// above kMaxAnimalNumber animals.
std::vector<std::string> make_identifiers(const std::vector<std::string>& orig, const std::vector<std::string>& kept,
                                          ImportLog& log);

}  // namespace timp
