#pragma once

#include "data/Records.h"
#include "results/ConclusionHead.h"
#include "results/ReactionMeasures.h"
#include "results/TestScore.h"

#include <QString>

class ReferenceData;

// The calculator of one test: from the two reaction strings (right hand, left hand) it works
// out, per hand, the distribution, mean, standard deviation, mode, Pmax, the central band
// (dT and T) and the indices FUS, UR and UFV, and builds the conclusion document from them.
//
// Values without a finite result are held as not-a-number (HasValue() is false) and shown as
// "—": the mean with no reactions, the deviation with fewer than two, and, for a hand with no
// reaction in 121-500 ms, every value taken from its (empty) distribution: mode, band, centre
// and the three indices (Pmax is then 0).
class TTestResult {
public:
    TTestResult();
    virtual ~TTestResult();

    TTestResult(const TTestResult&) = delete;
    TTestResult& operator=(const TTestResult&) = delete;

    // Parses both strings and works out every value; true on success. A refusal shows its
    // reason through the message reporter and leaves the distributions and values of the last
    // successful calculation in place:
    //  - either string empty: "Ответы пустые!", nothing changes;
    //  - a word that is not a whole number: nothing changes;
    //  - unequal numbers of reactions: the strings, the count and the reactions are replaced;
    //  - a sum of reactions beyond the 32-bit range: as for unequal numbers.
    // ATestName names the test in the messages about damaged data (e.g. its date).
    bool DoCalculation(const QString& ARightHandStr, const QString& ALeftHandStr, const QString& ATestName = QString());

    // DoCalculation without the message: loads the values as DoCalculation does (a refusal
    // leaves them as described there) and hands the outcome back, refusal included, for the
    // caller to show or collect.
    ScoreResult Calculate(const QString& ARightHandStr, const QString& ALeftHandStr,
                          const QString& ATestName = QString());

    // Loads a score worked out by scoreTest, as a successful DoCalculation would.
    void Load(const TestScore& score);

    // Fills ADistribTime from the first countStim() reactions of AReactions.
    void GetDistribTime(const TReactions& AReactions, TDistribTime& ADistribTime) const;

    // The conclusion document of the last calculated test, built from the reference data
    // (conclusion templates and texts); ADir is the folder of the chart pictures, ending with
    // a separator; Head adds the institution and the psychologist and says whether the test's
    // note is shown. The first form reads the reference data through the program's data module.
    QString CreateConcusionFile(const TUser& User, const TTestData& ATestData, const QString& ADir, bool IsShowDetail,
                                const TConclusionHead& Head = {});
    QString CreateConcusionFile(const TUser& User, const TTestData& ATestData, const QString& ADir, bool IsShowDetail,
                                ReferenceData& data, const TConclusionHead& Head = {});

    // The conclusion key 1-5 chosen by the mean of the two UR values, or 0 when that mean has
    // no value (the test cannot be interpreted).
    static int ConclusionKey(double urRight, double urLeft);
    // As ConclusionKey for the loaded values, and 0 for a test with fewer answered pairs than
    // MinPairs.
    int conclusionKey() const { return CountStim < MinPairs ? 0 : ConclusionKey(URRight, URLeft); }

    // Why the loaded values give no conclusion (Russian text for the document); empty when
    // conclusionKey() is not 0 and the last calculation succeeded.
    QString noConclusionReason() const;

    // Whether the last DoCalculation succeeded. False for a new calculator and after any
    // refusal: the values then belong to an earlier test (or are zeros) and must not be shown
    // as this test's.
    bool lastCalculationSucceeded() const { return m_lastSucceeded; }

    int countStim() const { return CountStim; }
    const QString& rightHandStr() const { return RightHandStr; }
    const QString& leftHandStr() const { return LeftHandStr; }
    const TReactions& rightHandReactions() const { return RightHandReactions; }
    const TReactions& leftHandReactions() const { return LeftHandReactions; }

    QString ConcusionFileName; // kept for the conclusion's file name; not used yet
    // The fewest answered pairs a conclusion is drawn from (the options' setting).
    int MinPairs = DefaultConclusionMinPairs;

    TDistribTime RightHandDistribTime{};
    TDistribTime LeftHandDistribTime{};
    double AvgRight = 0, AvgLeft = 0;       // mean reaction time, ms, unrounded
    double DevRight = 0, DevLeft = 0;       // sample standard deviation, ms, unrounded
    double ModaRight = 0, ModaLeft = 0;     // mode, s
    double PmaxRight = 0, PmaxLeft = 0;     // share of the fullest bin
    double DeltaTRight = 0, DeltaTLeft = 0; // width of the central band, s
    double TRigth = 0, TLeft = 0;           // centre of the central band, s
    double FUSRight = 0, FUSLeft = 0;
    double URRight = 0, URLeft = 0;
    double UFVRight = 0, UFVLeft = 0;

protected:
    QString RightHandStr, LeftHandStr;
    TReactions RightHandReactions, LeftHandReactions;

private:
    int32_t CountStim = 0;
    bool m_lastSucceeded = false;
};
