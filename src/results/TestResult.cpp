/*
 * Wraps the shared scorer in the calculator object that builds conclusions. Calculate runs
 * scoreTest with this object's MinPairs and copies a successful score into the per-hand fields
 * through Load, and DoCalculation adds a warning on refusal. noConclusionReason rebuilds a partial
 * score from the stored fields and asks it why no conclusion follows. m_lastSucceeded tells
 * whether those fields come from the latest calculation.
 */
#include "results/TestResult.h"

#include "platform/MessageReporter.h"

TTestResult::TTestResult() = default;

TTestResult::~TTestResult() = default;

void TTestResult::GetDistribTime(const TReactions& AReactions, TDistribTime& ADistribTime) const
{
    ADistribTime = ReactionMeasures::Distribution(AReactions, CountStim);
}

bool TTestResult::DoCalculation(const QString& ARightHandStr, const QString& ALeftHandStr, const QString& ATestName)
{
    const ScoreResult result = Calculate(ARightHandStr, ALeftHandStr, ATestName);
    if (!result.ok())
        messageReporter().showMessage(result.Refusal.Text, result.Refusal.Caption, MessageIcon::Warning);
    return result.ok();
}

ScoreResult TTestResult::Calculate(const QString& ARightHandStr, const QString& ALeftHandStr, const QString& ATestName)
{
    // The flag is cleared before scoring, so every refusal leaves it false; only Load sets it
    // again.
    m_lastSucceeded = false;
    ScoreResult result = scoreTest(ARightHandStr, ALeftHandStr, ATestName, MinPairs);
    if (result.ok()) {
        RightHandStr = ARightHandStr;
        LeftHandStr = ALeftHandStr;
        // The strings are stored before Load, so a success leaves strings, reactions and values
        // all from the same test.
        Load(*result.Score);
    } else if (result.Refusal.Read) {
        // Both strings were read: they and their reactions stay, the values do not change.
        RightHandStr = ARightHandStr;
        LeftHandStr = ALeftHandStr;
        CountStim = result.Refusal.Read->CountStim;
        RightHandReactions = result.Refusal.Read->Right;
        LeftHandReactions = result.Refusal.Read->Left;
    }
    return result;
}

void TTestResult::Load(const TestScore& score)
{
    CountStim = score.CountStim;
    // MinPairs is taken from the score too, so loading a score built with another minimum changes
    // the threshold used by later Calculate calls and by conclusionKey().
    MinPairs = score.MinPairs;
    RightHandReactions = score.Right.Reactions;
    LeftHandReactions = score.Left.Reactions;
    const HandScore& r = score.Right;
    const HandScore& l = score.Left;
    RightHandDistribTime = r.Distrib;
    LeftHandDistribTime = l.Distrib;
    AvgRight = r.Avg;
    AvgLeft = l.Avg;
    DevRight = r.Dev;
    DevLeft = l.Dev;
    ModaRight = r.Moda;
    ModaLeft = l.Moda;
    PmaxRight = r.Pmax;
    PmaxLeft = l.Pmax;
    DeltaTRight = r.DeltaT;
    DeltaTLeft = l.DeltaT;
    TRigth = r.T;
    TLeft = l.T;
    FUSRight = r.FUS;
    FUSLeft = l.FUS;
    URRight = r.UR;
    URLeft = l.UR;
    UFVRight = r.UFV;
    UFVLeft = l.UFV;
    m_lastSucceeded = true;
}

int TTestResult::ConclusionKey(double urRight, double urLeft)
{
    return conclusionKeyForMeanUR(urRight, urLeft);
}

QString TTestResult::noConclusionReason() const
{
    // After a refusal the fields may hold an earlier test's values or zeros, so no reason is
    // derived from them.
    if (!m_lastSucceeded)
        return QStringLiteral("Расчёт показателей для этого тестирования не выполнен: "
                              "результаты пусты или повреждены.");
    // Only the fields that the score's reason check reads are filled: the count, the minimum, both
    // distributions and both UR values. The rest of the score stays default.
    TestScore score;
    score.CountStim = CountStim;
    score.MinPairs = MinPairs;
    score.Right.Distrib = RightHandDistribTime;
    score.Left.Distrib = LeftHandDistribTime;
    score.Right.UR = URRight;
    score.Left.UR = URLeft;
    return score.noConclusionReason();
}
