#pragma once
// The run's one pseudo-random generator. Stages reach it through this interface so that a
// test can script and log every draw: the order and number of draws is behaviour.
#include <cstdint>
#include <random>
#include <vector>

namespace kelvaro {

class Random {
 public:
  virtual ~Random() = default;
  virtual void seed(std::uint64_t seed) = 0;
  // uniform integer k with 0 <= k < n (n > 0); exactly one draw of the generator's interface
  virtual std::uint64_t uniformInt(std::uint64_t n) = 0;
  // uniform double in [0, 1) with 53 random bits
  virtual double uniformDouble() = 0;
};

// mt19937_64 with our own unbiased range mapping, so results do not depend on the standard
// library's distributions.
class MtRandom final : public Random {
 public:
  explicit MtRandom(std::uint64_t seedValue = 100) : engine_(seedValue) {}
  void seed(std::uint64_t seedValue) override { engine_.seed(seedValue); }
  std::uint64_t uniformInt(std::uint64_t n) override;
  double uniformDouble() override { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

 private:
  std::mt19937_64 engine_;
};

// Replays scripted values and counts draws (tests).
class ScriptedRandom final : public Random {
 public:
  std::vector<std::uint64_t> ints;
  std::vector<double> doubles;
  std::size_t intDraws = 0;
  std::size_t doubleDraws = 0;
  void seed(std::uint64_t) override {}
  std::uint64_t uniformInt(std::uint64_t n) override {
    std::uint64_t v = intDraws < ints.size() ? ints[intDraws] : 0;
    ++intDraws;
    return n ? v % n : 0;
  }
  double uniformDouble() override {
    double v = doubleDraws < doubles.size() ? doubles[doubleDraws] : 0.0;
    ++doubleDraws;
    return v;
  }
};

}  // namespace kelvaro
