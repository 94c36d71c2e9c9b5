#pragma once
// The fault knobs of one direction of traffic: datagrams are dropped,
// duplicated or held back behind the next one at seeded rates, so that a run
// repeats exactly for the same seed and the same traffic.
#include <chrono>
#include <optional>
#include <random>
#include <vector>

#include "testserver/ServerDatagram.h"

namespace testserver {

struct FaultRates {
  double drop = 0;       // chance that a datagram is lost
  double duplicate = 0;  // chance that it is delivered twice
  double reorder = 0;    // chance that it is held back behind the next one
};

template <class Item>
class FaultLine {
 public:
  using Clock = std::chrono::steady_clock;

  void Configure(const FaultRates& rates, unsigned seed) {
    m_rates = rates;
    m_random.seed(seed);
  }

  // What passes on now for one item entering the line.
  std::vector<Item> Pass(Item item) {
    std::vector<Item> out;
    if (Chance(m_rates.drop)) return out;
    const bool twice = Chance(m_rates.duplicate);
    if (!m_held && Chance(m_rates.reorder)) {
      m_held = Held{item, Clock::now()};
      if (twice) out.push_back(item);
      return out;
    }
    out.push_back(item);
    if (twice) out.push_back(item);
    if (m_held) {
      out.push_back(std::move(m_held->item));
      m_held.reset();
    }
    return out;
  }

  // A held item is let go when nothing followed it for a while.
  std::vector<Item> Flush(std::chrono::milliseconds after) {
    std::vector<Item> out;
    if (m_held && Clock::now() - m_held->since >= after) {
      out.push_back(std::move(m_held->item));
      m_held.reset();
    }
    return out;
  }

 private:
  struct Held {
    Item item;
    Clock::time_point since;
  };

  bool Chance(double rate) {
    if (rate <= 0) return false;
    return std::uniform_real_distribution<double>(0, 1)(m_random) < rate;
  }

  FaultRates m_rates;
  std::mt19937 m_random{1};
  std::optional<Held> m_held;
};

}  // namespace testserver
