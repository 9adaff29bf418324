#pragma once

#include <QString>
#include <cstdint>

// Plain helpers of the test run: the random interval between onsets, the display time and the
// reaction strings.
namespace StimulusSchedule {

// One draw of the 32-bit linear congruential generator: seed := seed * 134775813 + 1 (mod 2^32),
// then (n * seed) >> 32, a value from 0 to n - 1.
uint32_t NextRandom(uint32_t& seed, uint32_t n);

// The onset-to-onset interval in milliseconds: BeginInterval + r whole seconds, r drawn
// uniformly from 0 to EndInterval - BeginInterval with the generator seeded by `seed`.
int32_t NextIntervalMs(int32_t beginInterval, int32_t endInterval, uint32_t seed);

// The display time in whole milliseconds, TimeStim x 1000 rounded to nearest, halves to even.
int32_t TimeStimMs(double timeStim);

// Appends one reaction time: the number alone when the string is empty, otherwise "/" and the
// number. Does not allocate when the string has room (see ReactionStringCapacity).
void AppendReaction(QString& reactions, int64_t milliseconds);

// Characters a reaction string of `numStim` entries can need at most, so that it can be
// reserved before a run and appending never allocates during it.
qsizetype ReactionStringCapacity(int32_t numStim);

} // namespace StimulusSchedule
