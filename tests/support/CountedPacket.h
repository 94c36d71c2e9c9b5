#pragma once
// A packet that counts its deletions, for tests of who frees what a message
// carries: each one freed adds one to CountedPacket::freed.
#include "data/BCPacket.h"

struct CountedPacket : BCPacket {
  ~CountedPacket() override { ++freed; }
  static inline int freed = 0;
};
