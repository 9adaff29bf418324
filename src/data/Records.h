#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

// Plain value records that carry stored rows between the data layer and the windows.
// -1 in a key field means "no row"; -1 in TUser::Age means "no age given".

inline constexpr int32_t NoKey = -1;
inline constexpr int32_t NoAge = -1;
// An integer a stored row holds as NULL: not counted or not kept (tests stored before it was).
inline constexpr int32_t NoData = -1;

// One logical database: a named, optionally password-protected partition of the testers.
struct TDatabase {
    int32_t DB_ID = NoKey;
    QString DB_Name; // at most 100 characters
    // What the chooser needs to check a typed password: the stored password hash
    // (never the password itself). Empty text means the logical database is not protected.
    QString DB_Password;

    bool isProtected() const { return !DB_Password.isEmpty(); }
    friend bool operator==(const TDatabase&, const TDatabase&) = default;
};

// One tester.
struct TUser {
    int32_t User_ID = NoKey;
    int32_t DB_ID = NoKey;
    QString Name;       // column FIO, at most 200 characters, never empty
    QString Group_Name; // empty when the tester has no group
    int32_t Group_ID = NoKey;
    int32_t Age = NoAge;
    QString Sex; // "М", "Ж" or empty
    bool IsTested = false;

    friend bool operator==(const TUser&, const TUser&) = default;
};

// One group of testers (shared by all logical databases).
struct TGroup {
    int32_t Group_ID = NoKey;
    QString Group_Name; // at most 50 characters

    friend bool operator==(const TGroup&, const TGroup&) = default;
};

// One stored test. The reaction strings hold whole milliseconds joined by "/".
//
// The fields after Comments are what the run counted besides the answered pairs, and the
// settings it ran with. NoData (NULL in the row) for tests stored before they were kept: such a
// test has no counts at all, which is not the same as counts of 0.
struct TTestData {
    int32_t User_ID = NoKey;
    int32_t Test_ID = NoKey;
    QDateTime DateTest; // local time
    QString Result_RightHand;
    QString Result_LeftHand;
    QString Comments;
    // The stored note's length in characters when Comments holds only its start: a note longer
    // than a note may be (TestNote) is read cut, never whole. -1 when Comments is all of it.
    qint64 CommentsLength = -1;
    int32_t StimuliShown = NoData;     // squares shown and counted (practice squares not)
    int32_t Misses_RightHand = NoData; // squares that ended without that hand's press
    int32_t Misses_LeftHand = NoData;
    int32_t Anticipations_RightHand = NoData; // presses on the black screen between squares
    int32_t Anticipations_LeftHand = NoData;
    int32_t BeginInterval = NoData; // the run's interval range, whole seconds
    int32_t EndInterval = NoData;
    int32_t TimeStimMs = NoData; // the run's longest display of a square, ms
    // How the run was timed; empty and NoData for tests stored before it was kept.
    QString OnsetMethod;              // OnsetFromFrames or OnsetFromRoundTrip
    QString KeyTimeMethod;            // KeyTimeFromEvents or KeyTimeFromHandler
    int32_t FrameIntervalUs = NoData; // the screen's frame interval, with onsets from frames
    int32_t LateStimuli = NoData;     // counted squares shown later than one frame after due
    // The run's record of each counted square (RunRecord's stored text); empty for tests stored
    // before it was kept.
    QString RunRecordText;

    // True when the run's counts were kept for this test.
    bool hasRunCounts() const { return StimuliShown != NoData; }

    friend bool operator==(const TTestData&, const TTestData&) = default;
};

// Action code of every update operation; an update returns the affected key or -1.
enum TypeAction : int {
    TypeActionInsert = 0,
    TypeActionUpdate = 1,
    TypeActionDelete = 2,
};

// How a test's onsets and key presses were timed (stored as these texts).
inline const QString OnsetFromFrames = QStringLiteral("present");      // the display's frame report
inline const QString OnsetFromRoundTrip = QStringLiteral("roundtrip"); // the window system's reply
inline const QString KeyTimeFromEvents = QStringLiteral("event");      // the input event's own time
inline const QString KeyTimeFromHandler = QStringLiteral("handler");   // when the program handled it

inline const QString SexMale = QStringLiteral("М");
inline const QString SexFemale = QStringLiteral("Ж");
