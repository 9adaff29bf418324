#include "program/ApplicationOptions.h"

#include "platform/SettingsStore.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const QString FirstGridRowColorName = QStringLiteral("FirstGridRowColor");
const QString SecondGridRowColorName = QStringLiteral("SecondGridRowColor");
const QString NumStimName = QStringLiteral("NumStim");
const QString BeginIntervalName = QStringLiteral("BeginInterval");
const QString EndIntervalName = QStringLiteral("EndInterval");
const QString LeftKeyName = QStringLiteral("LeftKey");
const QString RigthKeyName = QStringLiteral("RigthKey");
const QString TimeStimName = QStringLiteral("TimeStim");
const QString IsShowDetailResultName = QStringLiteral("IsShowDetailResult");
const QString PracticeStimName = QStringLiteral("PracticeStim");
const QString MinPairsName = QStringLiteral("MinPairsForConclusion");
const QString InstitutionName = QStringLiteral("Institution");
const QString PsychologistName = QStringLiteral("Psychologist");
const QString IsPrintCommentsName = QStringLiteral("IsPrintComments");

constexpr int SystemColourCount = 31; // system colour indexes 0..30

bool isValidColour(TColor colour)
{
    const uint32_t top = colour >> 24;
    if (top == 0x00)
        return true;
    return top == 0xFF && (colour & 0x00FFFF00) == 0 && (colour & 0xFF) < SystemColourCount;
}

QByteArray encodeDouble(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

std::optional<double> decodeDouble(const QByteArray& bytes)
{
    if (bytes.size() != 8)
        return std::nullopt;
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData());
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int32_t clampInt(int32_t value, int32_t low, int32_t high)
{
    return std::clamp(value, low, high);
}

} // namespace

TApplicationOptions::TApplicationOptions(const QString& programName)
    : m_programName(programName.isEmpty() ? SettingsStore::currentProgramName() : programName)
{
}

bool TApplicationOptions::isValidKey(const QString& key)
{
    return key.size() == 1 && key.at(0) >= QLatin1Char('A') && key.at(0) <= QLatin1Char('Z');
}

// Values are read in the stored table's order; a missing value leaves the field as it is.
// Stored values are outside input (a hand-edited file, an older version): a value of another
// type, or one that is no colour / not a single capital letter, is ignored; numbers are brought
// into the safe limits (1..100 stimuli, intervals of 1..10 whole seconds with the shortest not
// above the longest, a display time of 0.1..1.0 seconds that ends before the shortest interval,
// 0..10 practice squares, 2..100 answered pairs for a conclusion);
// and two equal keys fall back to the default pair.
void TApplicationOptions::Read()
{
    SettingsStore store(m_programName);

    if (auto v = store.readDword(FirstGridRowColorName); v && isValidColour(*v))
        FirstLineColor = *v;
    if (auto v = store.readDword(SecondGridRowColorName); v && isValidColour(*v))
        SecondLineColor = *v;
    if (auto v = store.readDword(NumStimName))
        NumStim = static_cast<int32_t>(*v);
    if (auto v = store.readDword(BeginIntervalName))
        BeginInterval = static_cast<int32_t>(*v);
    if (auto v = store.readDword(EndIntervalName))
        EndInterval = static_cast<int32_t>(*v);
    if (auto v = store.readString(LeftKeyName); v && isValidKey(*v))
        LeftKey = *v;
    if (auto v = store.readString(RigthKeyName); v && isValidKey(*v))
        RigthKey = *v;
    if (auto bytes = store.readBinary(TimeStimName)) {
        if (auto v = decodeDouble(*bytes); v && std::isfinite(*v))
            TimeStim = *v;
    }
    if (auto v = store.readDword(IsShowDetailResultName))
        IsShowDetailResult = *v != 0;
    if (auto v = store.readDword(PracticeStimName))
        PracticeStim = static_cast<int32_t>(*v);
    if (auto v = store.readDword(MinPairsName))
        MinPairs = static_cast<int32_t>(std::min<uint32_t>(*v, MaxMinPairs));
    // The head's texts go into every printed conclusion: one line each, of a sane length.
    if (auto v = store.readString(InstitutionName))
        Institution = v->simplified().left(MaxHeadTextLength);
    if (auto v = store.readString(PsychologistName))
        Psychologist = v->simplified().left(MaxHeadTextLength);
    if (auto v = store.readDword(IsPrintCommentsName))
        IsPrintComments = *v != 0;

    NumStim = clampInt(NumStim, SafeMinNumStim, SafeMaxNumStim);
    BeginInterval = clampInt(BeginInterval, SafeMinInterval, SafeMaxInterval);
    EndInterval = clampInt(EndInterval, BeginInterval, SafeMaxInterval);
    PracticeStim = clampInt(PracticeStim, MinPracticeStim, MaxPracticeStim);
    MinPairs = clampInt(MinPairs, MinMinPairs, MaxMinPairs);
    // The display must end before the next onset can come.
    const double longestDisplay = std::min(SafeMaxTimeStim, BeginInterval - 0.1);
    TimeStim = std::clamp(TimeStim, SafeMinTimeStim, longestDisplay);
    if (LeftKey == RigthKey) {
        LeftKey = DefaultLeftKey;
        RigthKey = DefaultRigthKey;
    }
}

bool TApplicationOptions::Write()
{
    SettingsStore store(m_programName);
    store.writeDword(FirstGridRowColorName, FirstLineColor);
    store.writeDword(SecondGridRowColorName, SecondLineColor);
    store.writeDword(NumStimName, static_cast<uint32_t>(NumStim));
    store.writeDword(BeginIntervalName, static_cast<uint32_t>(BeginInterval));
    store.writeDword(EndIntervalName, static_cast<uint32_t>(EndInterval));
    store.writeString(LeftKeyName, LeftKey);
    store.writeString(RigthKeyName, RigthKey);
    store.writeBinary(TimeStimName, encodeDouble(TimeStim));
    store.writeDword(IsShowDetailResultName, IsShowDetailResult ? 1u : 0u);
    store.writeDword(PracticeStimName, static_cast<uint32_t>(PracticeStim));
    store.writeDword(MinPairsName, static_cast<uint32_t>(MinPairs));
    store.writeString(InstitutionName, Institution);
    store.writeString(PsychologistName, Psychologist);
    store.writeDword(IsPrintCommentsName, IsPrintComments ? 1u : 0u);
    return store.sync();
}
