// The seed of one picture, from its name: the same name always gives the
// same seed (unlike qHash, which Qt seeds per process).
#pragma once

#include <QString>
#include <cstdint>

inline uint64_t ArtSeed(const QString& name) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (QChar c : name) {
    hash ^= c.unicode();
    hash *= 1099511628211ull;
  }
  return hash;
}
