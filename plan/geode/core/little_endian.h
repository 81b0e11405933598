// Numbers stored little-endian in file bytes, read whatever the host's order
// (binary STL and OpenMesh files).
#pragma once

#include <cstdint>
#include <cstring>

namespace geode {

inline uint16_t little_u16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

inline uint32_t little_u32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint64_t little_u64(const unsigned char* p) { return uint64_t(little_u32(p)) | uint64_t(little_u32(p + 4)) << 32; }

inline float little_float(const unsigned char* p) {
  const uint32_t bits = little_u32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline double little_double(const unsigned char* p) {
  const uint64_t bits = little_u64(p);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace geode
