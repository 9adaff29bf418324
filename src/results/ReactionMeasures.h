#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The reaction times of one hand in milliseconds, in stimulus order (at most MaxReactions).
using TReactions = std::vector<int32_t>;

inline constexpr int MaxReactions = 100;

// Reactions per 20 ms bin: bin i covers 121 + 20i .. 140 + 20i ms, both ends included.
inline constexpr int DistribBins = 19;
using TDistribTime = std::array<int32_t, DistribBins>;

// The upper edge of bin i, its label wherever a bin is shown (140, 160, ... 500).
constexpr int BinUpperEdge(int bin)
{
    return 140 + 20 * bin;
}

// A value that has no finite result (no reactions, one reaction, no reaction in 121-500 ms)
// is held as not-a-number and shown as NoValueText.
double NoValue();
bool HasValue(double value);
inline const QString NoValueText = QStringLiteral("—");

// Fills A with the words of S (runs of characters other than "/"; empty items are skipped),
// at most MaxReactions of them, and returns their number. A word that is not a 32-bit whole
// number (an optional sign and decimal digits, blanks around it allowed) stops parsing: the
// result is -1 and the word is put in *badWord.
int ParseReactions(const QString& S, TReactions& A, QString* badWord = nullptr);

// The values of one hand, each worked out from the reactions, the distribution or the
// (rounded) values before it.
namespace ReactionMeasures {

// The bins of the first count reactions.
TDistribTime Distribution(const TReactions& reactions, int count);

// The sum of the first count reactions as a 32-bit integer; nothing when it overflows.
std::optional<int32_t> Sum(const TReactions& reactions, int count);

// Mean reaction time in ms, unrounded; no value for count 0.
double Average(int32_t sum, int count);

// Sample standard deviation in ms, unrounded; no value for fewer than two reactions.
double Deviation(const TReactions& reactions, int count, double average);

// The mode bin: the first bin holding the largest count (bin 0 when all are empty).
int ModeBin(const TDistribTime& distrib);

// The largest bin count.
int32_t MaxCount(const TDistribTime& distrib);

// Mode in seconds, the nominal centre of the mode bin (130 + 20m) / 1000, rounded to 0.01.
double Moda(const TDistribTime& distrib);

// Share of the reactions in the fullest bin, rounded to 0.01; no value for count 0.
double Pmax(const TDistribTime& distrib, int count);

// Width of the central band (the bins from the first to the last holding at least half the
// largest count) in seconds, rounded to 0.01; T receives the band's centre, the midpoint of
// the upper edges of its first and last bins, in seconds, rounded to 0.01.
double DeltaT(const TDistribTime& distrib, double& T);

// The indices, natural logarithms rounded to 0.01; no value where the logarithm is not finite
// or an argument has no value.
double FUS(double moda, double t);
double UR(double pmax, double deltaT);
double UFV(double pmax, double deltaT, double t);

} // namespace ReactionMeasures
