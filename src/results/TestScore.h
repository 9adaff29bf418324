#pragma once

#include "results/ReactionMeasures.h"

#include <QString>
#include <optional>

// Scoring of one test as a value: from the two reaction strings (right hand, left hand) every
// value the calculator works out, or the reason the strings cannot be scored. Pure and
// thread-safe: it reads no global and shows nothing, so lists of tests can be scored anywhere
// (a worker thread, the command-line scorer) and the caller decides what to do with a refusal.

// The values of one hand. Values without a finite result are NoValue(): the mean with no
// reactions, the deviation with fewer than two, and, for a hand with no reaction in 121-500 ms,
// every value taken from its (empty) distribution (Pmax is then 0).
struct HandScore {
    TReactions Reactions;   // the first CountStim reactions as parsed
    TDistribTime Distrib{}; // 20 ms bins from 121 to 500 ms
    double Avg = 0;         // mean reaction time, ms, unrounded
    double Dev = 0;         // sample standard deviation, ms, unrounded
    double Moda = 0;        // mode, s
    double Pmax = 0;        // share of the fullest bin
    double DeltaT = 0;      // width of the central band, s
    double T = 0;           // centre of the central band, s
    double FUS = 0;
    double UR = 0;
    double UFV = 0;

    // True when no reaction fell into 121-500 ms.
    bool emptyDistribution() const;
};

// The fewest answered pairs a conclusion is drawn from (the options dialog offers 2-100). With
// fewer, every value that can be computed is still given, but no level and no conclusion text:
// a share of the fullest bin taken from one or three reactions says nothing about stability.
inline constexpr int DefaultConclusionMinPairs = 10;

// "Мало ответов для заключения: N (нужно не меньше M)".
QString tooFewPairsText(int pairs, int minPairs);

struct TestScore {
    int CountStim = 0;
    int MinPairs = DefaultConclusionMinPairs; // the minimum the test was scored with
    HandScore Right;
    HandScore Left;

    // (UR right + UR left) / 2 as its exact decimal (at most three places: the mean of two
    // hundredths, 0.9 and not 0.8999999999999999); no value when either has none.
    double meanUR() const;
    // Fewer answered pairs than the minimum for a conclusion.
    bool tooFewPairs() const { return CountStim < MinPairs; }
    // The conclusion key 1-5 chosen by the mean UR, or 0 when it has no value or the test has
    // too few pairs.
    int conclusionKey() const;
    // Why these values give no conclusion (Russian text for documents); empty when they do.
    QString noConclusionReason() const;
};

enum class ScoreRefusalKind {
    EmptyAnswers,  // either string is empty
    NotANumber,    // a word that is not a whole number of milliseconds
    CountMismatch, // the hands hold different numbers of reactions
    SumOverflow,   // a hand's sum of reactions leaves the 32-bit range
};

// Why a test cannot be scored, with the message the program shows for it.
struct ScoreRefusal {
    ScoreRefusalKind Kind = ScoreRefusalKind::EmptyAnswers;
    QString Text;    // Russian, complete (names the test when a name was given)
    QString Caption; // the caption of the message box that shows it

    // What was parsed before the refusal, for CountMismatch and SumOverflow (both strings were
    // read): the right hand's count and both hands' reactions.
    struct Parsed {
        int CountStim = 0;
        TReactions Right;
        TReactions Left;
    };
    std::optional<Parsed> Read;
};

// Either every value or the refusal.
struct ScoreResult {
    std::optional<TestScore> Score;
    ScoreRefusal Refusal; // meaningful only when Score is empty

    bool ok() const { return Score.has_value(); }
};

// Scores a test. testName names it in the texts about damaged data (e.g. its date); empty for
// "Результаты тестирования" without a name.
// minPairs is the fewest answered pairs a conclusion is drawn from.
ScoreResult scoreTest(const QString& rightStr, const QString& leftStr, const QString& testName = QString(),
                      int minPairs = DefaultConclusionMinPairs);

// The conclusion key 1-5 for a mean of the two UR values, or 0 when it has no value.
int conclusionKeyForMeanUR(double urRight, double urLeft);

// The mean of two values rounded to hundredths, as the exact decimal it is (at most three
// places, no negative zero); no value when either has none.
double meanOfHundredths(double a, double b);
