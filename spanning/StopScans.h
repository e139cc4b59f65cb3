#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "spanning/PrunedSort.h"

// The two scans of a partition step read from their stop sequences, a 64-position word of both
// at a time: bit k of an upward word is set where the upward scan would stop, of a downward word
// where the downward one would. `Words` computes word w of both (into m_up[w] and m_down[w])
// when the first scan reaches it, and sets where the scans start; the scans meet in the middle,
// so no word is computed after a swap has touched it. Words count positions from lo.
template <class Words>
class CStopScans {
 public:
  int HighestUp() { return UpPosition(63 - std::countl_zero(UpBits())); }
  int LowestDown() { return DownPosition(std::countr_zero(DownBits())); }
  // Swaps the stops of the current words in pairs, as many as the smaller word holds, in the
  // scans' order, with swap(u, d); the stops swapped are marked in `marks` where it is given.
  // lastUp and lastDown become the last pair swapped.
  template <class Swap>
  void SwapWordPairs(Swap&& swap, std::uint64_t* marks, int& lastUp, int& lastDown) {
    // In locals: a position written could otherwise be an int field of this object, for the
    // compiler.
    std::uint64_t up = UpBits(), down = DownBits();
    const std::uint64_t upBefore = up, downBefore = down;
    const int upBase = m_lo + 64 * m_upWord, downBase = m_lo + 64 * m_downWord;
    int u = lastUp, d = lastDown;
    for (int n = std::min(CountBits(up), CountBits(down)); n > 0; --n) {
      u = upBase + std::countr_zero(up);
      up &= up - 1;
      const int bit = 63 - std::countl_zero(down);
      down &= ~(std::uint64_t{1} << bit);
      d = downBase + bit;
      swap(u, d);
    }
    if (marks) {
      marks[m_upWord] |= upBefore & ~up;
      marks[m_downWord] |= downBefore & ~down;
    }
    m_upBits = up;
    m_downBits = down;
    lastUp = u;
    lastDown = d;
  }
  int TakeUp() {
    std::uint64_t& bits = UpBits();
    const int bit = std::countr_zero(bits);
    bits &= bits - 1;
    return UpPosition(bit);
  }
  int TakeDown() {
    std::uint64_t& bits = DownBits();
    const int bit = 63 - std::countl_zero(bits);
    bits &= ~(std::uint64_t{1} << bit);
    return DownPosition(bit);
  }

 protected:
  CStopScans(int lo, std::size_t words) : m_lo(lo), m_up(words), m_down(words) {}

  int Word(int p) const { return (p - m_lo) >> 6; }
  // Word w of each sequence, computing the words on the way that no scan has reached yet.
  std::uint64_t Up(int w) {
    while (m_upNext <= w && m_upNext <= m_downNext) Self().Compute(m_upNext++);
    return m_up[w];
  }
  std::uint64_t Down(int w) {
    while (m_downNext >= w && m_downNext >= m_upNext) Self().Compute(m_downNext--);
    return m_down[w];
  }

  int m_lo;
  std::vector<std::uint64_t> m_up, m_down;
  int m_upNext = 0, m_downNext = 0;  // the words from m_upNext to m_downNext are not computed
  int m_upWord = 0, m_downWord = 0;  // the scans' current words
  std::uint64_t m_upBits = 0, m_downBits = 0;  // their stops not taken yet

 private:
  Words& Self() { return static_cast<Words&>(*this); }
  // The remaining stops of the current words, refilled when empty.
  std::uint64_t& UpBits() {
    while (m_upBits == 0) m_upBits = Up(++m_upWord);
    return m_upBits;
  }
  std::uint64_t& DownBits() {
    while (m_downBits == 0) m_downBits = Down(--m_downWord);
    return m_downBits;
  }
  int UpPosition(int bit) const { return m_lo + 64 * m_upWord + bit; }
  int DownPosition(int bit) const { return m_lo + 64 * m_downWord + bit; }
};
