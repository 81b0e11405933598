// make-test-firmware OUT SIZE STACK RESET [SEED]: writes a firmware-like
// image of SIZE bytes: a vector table with the initial stack pointer STACK
// and the reset vector RESET (hex), then seeded pseudo-random bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: make-test-firmware OUT SIZE STACK RESET [SEED]\n", stderr);
    return 2;
  }
  const size_t size = std::strtoul(argv[2], nullptr, 10);
  const uint32_t words[2] = {uint32_t(std::strtoul(argv[3], nullptr, 16)), uint32_t(std::strtoul(argv[4], nullptr, 16))};
  uint64_t state = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 1;
  if (state == 0) state = 1;
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    if (i < 8) {
      bytes[i] = char(words[i / 4] >> (8 * (i % 4)));
      continue;
    }
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    bytes[i] = char(state >> 24);
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return out ? 0 : 1;
}
