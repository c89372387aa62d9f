// Prints the fuzzers' dictionary made from the tables:
//   build/test/tests/fuzz_dictionary > tests/fuzz/script.dict
#include <cstdio>

#include "match/verbs.h"

int main() {
    const std::string text = skirmish::fuzzDictionary();
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}
