/*
 * Tests how the conclusion HTML is built from a calculated result: placeholders replaced, values
 * and dates formatted, and the react, distr and meas table templates filled. It also covers the
 * optional head lines and the document of a test that cannot be calculated. FakeReferenceData
 * loads the program's templates and texts from the reference script and records which ones each
 * call reads, so tests can check both the reads and the output. The fixture switches the default
 * locale to Russian and calculates the worked example for both hands before each test, then
 * restores the locale afterwards.
 */
#include "results/ConclusionDocument.h"
#include "results/TestList.h"
#include "results/TestResult.h"
#include "results/TesterDynamics.h"
#include "support/FakeReferenceData.h"
#include "support/RecordingReporter.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace ConclusionDocument;

namespace {

// Twenty ascending reactions used for both hands. Per the comment further down, their mean UR is
// 1.61 and selects conclusion text 3. The largest, 410, shows up as a table cell in the detailed
// document.
const QString WorkedExample = QStringLiteral(
    "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");

// Consecutive whole numbers joined by slashes, e.g. numbers(3, 201) gives "201/202/203". This lets
// a test ask for exactly as many reactions as it needs.
QString numbers(int count, int first)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << QString::number(first + i);
    return words.join(u'/');
}

// Every field is set so the document tests can find each one. SexFemale is written out by SexText
// as "женский".
TUser tester()
{
    TUser user;
    user.User_ID = 7;
    user.Name = QStringLiteral("Иванова Мария Петровна");
    user.Age = 34;
    user.Group_Name = QStringLiteral("Диспетчеры");
    user.Sex = SexFemale;
    return user;
}

// The test time is not midnight, so FormatTestDate prints it with its time. The stimulus, miss and
// anticipation counts are left unset, which the count-line test relies on to see that line left
// out.
TTestData testData()
{
    TTestData test;
    test.Test_ID = 3;
    test.DateTest = QDateTime(QDate(2024, 3, 12), QTime(10, 15, 30));
    test.Comments = QStringLiteral("После ночной смены");
    return test;
}

// The program's own templates and texts, read from db/reference_data.sql.
FakeReferenceData realReferenceData()
{
    FakeReferenceData data;
    QString error;
    // A load failure is an expectation failure carrying the error text, and the data is still
    // returned, so later checks fail rather than stop the run.
    EXPECT_TRUE(data.loadScript(FakeReferenceData::scriptPath(), &error)) << error.toStdString();
    return data;
}

// The text of each cell of a serialised table, row by row (child elements by position).
QList<QStringList> tableCells(const QString& table)
{
    // Parses the table as XML. The root's child elements are the rows and their child elements the
    // cells, and text() gathers nested text, so <td><span>410</span></td> reads as "410". If
    // parsing fails, the root is null and the result is an empty list.
    QDomDocument document;
    EXPECT_TRUE(document.setContent(table)) << table.toStdString();
    QList<QStringList> rows;
    for (QDomElement row = document.documentElement().firstChildElement(); !row.isNull();
         row = row.nextSiblingElement()) {
        QStringList cells;
        for (QDomElement cell = row.firstChildElement(); !cell.isNull(); cell = cell.nextSiblingElement())
            cells << cell.text();
        rows << cells;
    }
    return rows;
}

class ConclusionDocumentTest : public ::testing::Test {
protected:
    // The Russian default locale makes FormatHundredths write a decimal comma, e.g. "2,88". The
    // calculation is asserted so that no test runs on an empty result.
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        ASSERT_TRUE(result.DoCalculation(WorkedExample, WorkedExample));
    }
    void TearDown() override { QLocale::setDefault(savedLocale); }

    // Members are built before SetUp runs, so this holds the default locale as it was before the
    // switch to Russian, which TearDown puts back.
    const QLocale savedLocale;
    ScopedRecordingReporter reporter;
    TTestResult result;
};

} // namespace

TEST(ReplaceFirst, FirstOccurrenceOnlyLetterCaseIgnored)
{
    // Only the first match is replaced, letter case is ignored, text without a match comes back
    // unchanged, and a null string stays null.
    EXPECT_EQ(ReplaceFirst(QStringLiteral("a $FIO$ b $FIO$"), QStringLiteral("$FIO$"), QStringLiteral("X")),
              QStringLiteral("a X b $FIO$"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("a $fio$ b"), QStringLiteral("$FIO$"), QStringLiteral("X")),
              QStringLiteral("a X b"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("none"), QStringLiteral("$FIO$"), QStringLiteral("X")),
              QStringLiteral("none"));
    EXPECT_EQ(ReplaceFirst(QString(), QStringLiteral("$FIO$"), QStringLiteral("X")), QString());
}

TEST(FormatTestDate, ShortDateAndLongTimeWithoutTimeAtMidnight)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    // The time is left out only at exactly midnight; one second past midnight prints it in full.
    EXPECT_EQ(FormatTestDate(QDateTime(QDate(2024, 3, 12), QTime(10, 5, 7)), ru),
              QStringLiteral("12.03.2024 10:05:07"));
    EXPECT_EQ(FormatTestDate(QDateTime(QDate(2024, 3, 12), QTime(0, 0)), ru), QStringLiteral("12.03.2024"));
    EXPECT_EQ(FormatTestDate(QDateTime(QDate(2024, 3, 12), QTime(0, 0, 1)), ru), QStringLiteral("12.03.2024 00:00:01"));
}

TEST(FormatValues, TwoDecimalsInTheLocaleWholeNumbersAndDashForNone)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    // Hundredths follow the locale's decimal separator and keep two places even for zero.
    // FormatWhole rounds halves away from zero (-2.5 gives -3), and NoValue gives an em dash in
    // both forms.
    EXPECT_EQ(FormatHundredths(0.27, ru), QStringLiteral("0,27"));
    EXPECT_EQ(FormatHundredths(0.27, QLocale::c()), QStringLiteral("0.27"));
    EXPECT_EQ(FormatHundredths(-0.01, QLocale::c()), QStringLiteral("-0.01"));
    EXPECT_EQ(FormatHundredths(0.0, QLocale::c()), QStringLiteral("0.00"));
    EXPECT_EQ(FormatHundredths(NoValue(), ru), QStringLiteral("—"));
    EXPECT_EQ(FormatWhole(2.75), QStringLiteral("3"));
    EXPECT_EQ(FormatWhole(-2.5), QStringLiteral("-3"));
    EXPECT_EQ(FormatWhole(NoValue()), QStringLiteral("—"));
}

TEST(ReferenceScript, HoldsEveryTemplateAndTextWithinWin1251)
{
    FakeReferenceData data = realReferenceData();
    // The keys come back sorted, so exactly five templates and the texts 1 to 5 are expected, none
    // missing and none extra.
    EXPECT_EQ(data.templates.keys(),
              (QStringList{QStringLiteral("concl"), QStringLiteral("d_con"), QStringLiteral("distr"),
                           QStringLiteral("meas"), QStringLiteral("react")}));
    EXPECT_EQ(data.texts.keys(), (QList<int>{1, 2, 3, 4, 5}));
    QStringList all = data.templates.values();
    all += data.texts.values();
    for (const QString& text : all) {
        // A fresh encoder per text keeps one text's error state from carrying over to the next.
        // Each text must encode without error and decode back to itself, and contain no semicolon.
        QStringEncoder encoder("windows-1251");
        const QByteArray bytes = encoder(text);
        EXPECT_FALSE(encoder.hasError()) << text.left(60).toStdString();
        EXPECT_EQ(QStringDecoder("windows-1251")(bytes), text);
        EXPECT_FALSE(text.contains(u';')) << text.left(60).toStdString();
    }
    // Each level's text names its level.
    const char* levels[] = {"очень низкая", "низкая", "средняя", "высокая", "очень высокая"};
    // Text k must contain levels[k - 1], e.g. text 3 must contain "средняя".
    for (int key = 1; key <= 5; ++key)
        EXPECT_TRUE(data.texts[key].contains(QString::fromUtf8(levels[key - 1]))) << key;
}

TEST_F(ConclusionDocumentTest, WithoutDetailsNoTableTemplateIsRead)
{
    FakeReferenceData data = realReferenceData();
    // Without details only "concl" may be read. Only one table must remain, and no '$' may be left
    // from any placeholder.
    const QString document = result.CreateConcusionFile(tester(), testData(), QStringLiteral("/tmp/"), false, data);
    EXPECT_EQ(data.templateReads, QStringList{QStringLiteral("concl")});
    EXPECT_EQ(data.textReads, QList<int>{3}); // mean UR 1.61
    EXPECT_FALSE(document.contains(u'$'));
    EXPECT_EQ(document.count(QStringLiteral("<table")), 1);
    EXPECT_TRUE(document.contains(QStringLiteral("Иванова Мария Петровна")));
    EXPECT_TRUE(document.contains(QStringLiteral("<td>34</td>")));
    EXPECT_TRUE(document.contains(QStringLiteral("Диспетчеры")));
    EXPECT_TRUE(document.contains(QStringLiteral("<td>женский</td>")));
    EXPECT_TRUE(document.contains(QStringLiteral("12.03.2024 10:15:30")));
    EXPECT_TRUE(document.contains(QStringLiteral("После ночной смены")));
    EXPECT_TRUE(document.contains(data.texts[3]));
}

TEST_F(ConclusionDocumentTest, WithDetailsEveryTableAndPictureIsFilled)
{
    FakeReferenceData data = realReferenceData();
    // The folder has Cyrillic letters and spaces, so the picture sources must come out as a
    // percent-encoded file URL.
    const QString document = result.CreateConcusionFile(tester(), testData(), QStringLiteral("/tmp/папка с пробелом/"),
                                                        true, data);
    // The expected order of reads: the details template, then the reaction table twice and the
    // distribution twice, once per hand, then the measures once.
    EXPECT_EQ(
        data.templateReads,
        (QStringList{QStringLiteral("concl"), QStringLiteral("d_con"), QStringLiteral("react"), QStringLiteral("react"),
                     QStringLiteral("distr"), QStringLiteral("distr"), QStringLiteral("meas")}));
    EXPECT_FALSE(document.contains(u'$'));
    EXPECT_FALSE(document.contains(QStringLiteral("<?xml")));
    EXPECT_EQ(document.count(QStringLiteral("<table")), 6);
    EXPECT_TRUE(document.contains(QStringLiteral(
        "src=\"file:///tmp/%D0%BF%D0%B0%D0%BF%D0%BA%D0%B0%20%D1%81%20%D0%BF%D1%80%D0%BE%D0%B1%D0%B5%D0%BB%D0%BE%D0%BC/TmpTelvaRHand.bmp\"")));
    EXPECT_TRUE(document.contains(QStringLiteral("TmpTelvaLHand.bmp\"")));
    EXPECT_TRUE(document.contains(QStringLiteral("TmpTelvaAllRes.bmp\"")));
    // Every value appears as the text of its cell.
    EXPECT_TRUE(document.contains(QStringLiteral("<span>410</span>")));
    EXPECT_TRUE(document.contains(QStringLiteral("<span>6</span>")));
    EXPECT_TRUE(document.contains(QStringLiteral("<span>2,88</span>")));
}

TEST_F(ConclusionDocumentTest, EachHandsReactionTableIsFollowedByWhatTheRunCounted)
{
    TTestData test = testData();
    test.StimuliShown = 50;
    test.Misses_RightHand = 0;
    test.Misses_LeftHand = 12;
    test.Anticipations_RightHand = 4;
    test.Anticipations_LeftHand = 0;
    FakeReferenceData data = realReferenceData();
    const QString document = result.CreateConcusionFile(tester(), test, QStringLiteral("/tmp/"), true, data);
    // Each hand's line carries that hand's own miss and anticipation counts, while the stimulus
    // count is shared.
    const QString right = QStringLiteral("<p>Показано стимулов 50, пропущено 0, преждевременных нажатий 4</p>");
    const QString left = QStringLiteral("<p>Показано стимулов 50, пропущено 12, преждевременных нажатий 0</p>");
    ASSERT_EQ(document.count(right), 1);
    ASSERT_EQ(document.count(left), 1);
    // Right after each hand's reaction table, before the next heading.
    EXPECT_LT(document.indexOf(QStringLiteral("Время реакции правой руки")), document.indexOf(right));
    // Text before the line, trimmed, ends with a closing table tag, so the line comes straight
    // after the reaction table. The right hand's block must also come before the left hand's
    // heading.
    EXPECT_TRUE(document.left(document.indexOf(right)).trimmed().endsWith(QStringLiteral("</table>")));
    EXPECT_LT(document.indexOf(right), document.indexOf(QStringLiteral("Время реакции левой руки")));
    EXPECT_TRUE(document.left(document.indexOf(left)).trimmed().endsWith(QStringLiteral("</table>")));
    EXPECT_LT(document.indexOf(left), document.indexOf(QStringLiteral("Распределение времени реакции правой руки")));

    // Without details, and for a test stored before the counts were kept: nothing of them.
    EXPECT_FALSE(result.CreateConcusionFile(tester(), test, QStringLiteral("/tmp/"), false, data)
                     .contains(QStringLiteral("Показано стимулов")));
    // testData() leaves the counts unset, which stands for a test stored before counts were kept,
    // so the line must not appear.
    EXPECT_FALSE(result.CreateConcusionFile(tester(), testData(), QStringLiteral("/tmp/"), true, data)
                     .contains(QStringLiteral("Показано стимулов")));
}

TEST_F(ConclusionDocumentTest, PlaceholdersFirstOccurrenceAnyCaseInOrder)
{
    FakeReferenceData data;
    // $FIO$ appears twice; $age$ and $CONCL$ differ in case from the other placeholders.
    data.templates[QStringLiteral("concl")] = QStringLiteral("[$FIO$][$FIO$][$age$][$Comments$][$CONCL$][$Details$]");
    data.texts[3] = QStringLiteral("<p>Средняя</p>");
    TTestData test = testData();
    test.Comments = QStringLiteral("см. $Concl$");
    // The comment holds its own "$Concl$" and is put in before the conclusion. Its copy is then
    // the first match and takes the text, which leaves the template's $CONCL$ as it was. $Details$
    // becomes empty without details.
    const QString document = result.CreateConcusionFile(tester(), test, QStringLiteral("/tmp/"), false, data);
    // The comment's copy of "$Concl$" comes first and is the one replaced.
    EXPECT_EQ(document, QStringLiteral("[Иванова Мария Петровна][$FIO$][34][см. <p>Средняя</p>][$CONCL$][]"));
}

TEST_F(ConclusionDocumentTest, TesterDataCannotChangeTheDocument)
{
    FakeReferenceData data = realReferenceData();
    TUser user = tester();
    // Markup characters in name, group and note must come out as entities, and the note's newline
    // as <br/>. NoAge must drop the age row entirely.
    user.Name = QStringLiteral("<b>Smith & \"Co\"</b>");
    user.Group_Name = QStringLiteral("<img src=x>");
    user.Age = NoAge;
    TTestData test = testData();
    test.Comments = QStringLiteral("первая строка\nвторая <i>");
    const QString document = result.CreateConcusionFile(user, test, QStringLiteral("/tmp/"), false, data);
    EXPECT_TRUE(document.contains(QStringLiteral("&lt;b&gt;Smith &amp; &quot;Co&quot;&lt;/b&gt;")));
    EXPECT_TRUE(document.contains(QStringLiteral("&lt;img src=x&gt;")));
    EXPECT_TRUE(document.contains(QStringLiteral("первая строка<br/>вторая &lt;i&gt;")));
    EXPECT_FALSE(document.contains(QStringLiteral("<b>Smith")));
    EXPECT_FALSE(document.contains(QStringLiteral("Возраст"))); // no age given: no row, not "-1"
}

// A note stored before notes had a limit (a 10 MB one blocked the window for minutes) is shown cut
// to 10,000 characters with a mark, in the conclusion and in the document of a refused test.
TEST_F(ConclusionDocumentTest, OverLongStoredNoteIsShownCutWithAMark)
{
    FakeReferenceData data;
    data.templates[QStringLiteral("concl")] = QStringLiteral("[$Comments$]");
    // The first case is exactly at the limit and is shown whole with no mark. The other two are
    // cut to 10,000 characters, and the mark gives the full length grouped with non-breaking
    // spaces in the Russian locale.
    const struct {
        qsizetype length;
        qsizetype shown;
        const char* lengthText; // as the mark writes it
    } cases[] = {
        {10000, 10000, nullptr}, {10001, 10000, "10\u00a0001"}, {10 * 1024 * 1024, 10000, "10\u00a0485\u00a0760"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TTestData test = testData();
        test.Comments = QString(c.length, QChar(u'ж'));
        const QString document = result.CreateConcusionFile(tester(), test, QStringLiteral("/tmp/"), false, data);
        EXPECT_EQ(document.count(u'ж'), c.shown);
        const bool marked = c.lengthText != nullptr;
        // With no length text the mark is built with an empty argument, and the checks then expect
        // it not to be found.
        const QString mark = QStringLiteral("[примечание сокращено: показаны 10\u00a0000 знаков из %1]")
                                 .arg(QString::fromUtf8(marked ? c.lengthText : ""));
        EXPECT_EQ(document.contains(mark), marked) << qPrintable(document.right(120));
        EXPECT_EQ(document.contains(QStringLiteral("сокращено")), marked);
        // Clearing the sex keeps the letter ж out of the refused document, so counting that letter
        // counts only the note's characters.
        TUser unnamedSex = tester(); // "женский" would add a letter to the count
        unnamedSex.Sex.clear();
        // The refused-test document must cut the note the same way and carry the same mark.
        const QString refused = refusedTestDocument(unnamedSex, test, QStringLiteral("нет реакций"));
        EXPECT_EQ(refused.count(u'ж'), c.shown);
        EXPECT_EQ(refused.contains(mark), marked);
    }
}

TEST_F(ConclusionDocumentTest, HeadShowsWhatIsSetAndLeavesOutTheRest)
{
    FakeReferenceData data = realReferenceData();
    TConclusionHead head;
    head.Institution = QStringLiteral("МБОУ «Школа № 5»");
    head.Psychologist = QStringLiteral("Петрова А. В.");
    const QString full = result.CreateConcusionFile(tester(), testData(), QStringLiteral("/tmp/"), false, data, head);
    EXPECT_FALSE(full.contains(u'$'));
    // The institution is bold and comes before the title, which contains "Методика"; the
    // psychologist fills a table cell.
    EXPECT_TRUE(full.contains(QStringLiteral("<b>МБОУ «Школа № 5»</b>")));
    EXPECT_LT(full.indexOf(QStringLiteral("МБОУ")), full.indexOf(QStringLiteral("Методика")));
    EXPECT_TRUE(full.contains(QStringLiteral("<td>Петрова А. В.</td>")));
    EXPECT_TRUE(full.contains(QStringLiteral("После ночной смены")));

    // Nothing set, the note not to be printed, a tester without age, sex or group: only the
    // name and the date remain of the head.
    TUser user = tester();
    user.Age = NoAge;
    user.Sex.clear();
    user.Group_Name.clear();
    head = TConclusionHead();
    // With nothing set and PrintComments off, every optional row goes, along with its class
    // attribute and the note.
    head.PrintComments = false;
    const QString bare = result.CreateConcusionFile(user, testData(), QStringLiteral("/tmp/"), false, data, head);
    EXPECT_FALSE(bare.contains(u'$'));
    for (const char* gone :
         {"Возраст", "Пол:", "Группа", "Психолог:", "Примечание", "После ночной смены", "class=\"optional\""})
        EXPECT_FALSE(bare.contains(QString::fromUtf8(gone))) << gone;
    EXPECT_TRUE(bare.contains(QStringLiteral("Иванова Мария Петровна")));
    EXPECT_TRUE(bare.contains(QStringLiteral("12.03.2024 10:15:30")));
    // Everything before the institution's centred paragraph is identical, so leaving lines out
    // changes nothing ahead of them.
    EXPECT_TRUE(bare.startsWith(full.left(full.indexOf(QStringLiteral("<p align")))));
}

TEST_F(ConclusionDocumentTest, ATemplateStoredBeforeTheHeadOptionsStillShowsThemWhenSet)
{
    // The "concl" template as the first reference data held it: no institution or psychologist.
    QFile file(
        QDir(qEnvironmentVariable("TELVA_TEST_DATA")).filePath(QStringLiteral("concl_without_head_options.html")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString old = QString::fromUtf8(file.readAll());
    ASSERT_FALSE(old.contains(QStringLiteral("$Institution$")) || old.contains(QStringLiteral("$Psychologist$")));
    FakeReferenceData data = realReferenceData();
    data.templates[QStringLiteral("concl")] = old;

    TConclusionHead head;
    head.Institution = QStringLiteral("МБОУ «Школа № 5»");
    head.Psychologist = QStringLiteral("Петрова А. В.");
    const QString full = result.CreateConcusionFile(tester(), testData(), QStringLiteral("/tmp/"), false, data, head);
    EXPECT_FALSE(full.contains(u'$'));
    // The institution above the title; the psychologist a row of the tester's data after the
    // test date, before the note, as in today's template; the document still well-formed.
    const qsizetype institution = full.indexOf(QStringLiteral("<b>МБОУ «Школа № 5»</b>"));
    EXPECT_GE(institution, 0);
    EXPECT_LT(institution, full.indexOf(QStringLiteral("Методика")));
    // The psychologist row must land between the date and the note, and the whole document must
    // still parse as XML.
    const qsizetype psychologist = full.indexOf(QStringLiteral("<td><b>Психолог:</b></td><td>Петрова А. В.</td>"));
    EXPECT_GT(psychologist, full.indexOf(QStringLiteral("12.03.2024 10:15:30")));
    EXPECT_LT(psychologist, full.indexOf(QStringLiteral("Примечание")));
    QDomDocument dom;
    EXPECT_TRUE(dom.setContent(full)) << qPrintable(full);

    // Nothing set: the old template gives the document it always gave.
    EXPECT_EQ(AddMissingHeadLines(old, QString(), QStringLiteral("  ")), old);
    const QString bare = result.CreateConcusionFile(tester(), testData(), QStringLiteral("/tmp/"), false, data);
    EXPECT_FALSE(bare.contains(QStringLiteral("Психолог:")));
    EXPECT_FALSE(bare.contains(QStringLiteral("class=\"optional\"")));
}

TEST(AddMissingHeadLines, LinesGoWhereTheTemplateHasRoomForThem)
{
    const QString institution = QStringLiteral("Школа");
    const QString psychologist = QStringLiteral("Петрова");
    const QString instLine = QStringLiteral("<p align=\"center\" class=\"optional\"><b>$Institution$</b></p>\n");
    const QString psyRow = QStringLiteral(
        "<tr class=\"optional\"><td><b>Психолог:</b></td><td>$Psychologist$</td></tr>\n");
    const QString psyParagraph = QStringLiteral("<p class=\"optional\"><b>Психолог:</b> $Psychologist$</p>\n");
    struct Case {
        QString concl, expected;
    };
    // Cases in order: both placeholders present, found regardless of case, so nothing is added;
    // rows on one line, so the row goes after the date's row; no table, so the paragraph goes
    // after the date's paragraph; no markup, so one line goes first and one last; and empty stays
    // empty.
    const Case cases[] = {
        // Today's template has both: nothing added.
        {QStringLiteral("<body>\n<p>$Institution$</p><h1>T</h1><p>$PSYCHOLOGIST$</p>\n</body>"),
         QStringLiteral("<body>\n<p>$Institution$</p><h1>T</h1><p>$PSYCHOLOGIST$</p>\n</body>")},
        // Rows written on one line: the new row right after the date's row, inside the table.
        {QStringLiteral("<body><h1>T</h1><table><tr><td>$DateT$</td></tr><tr><td>$Comments$</td></tr></table></body>"),
         QStringLiteral("<body>") + instLine + QStringLiteral("<h1>T</h1><table><tr><td>$DateT$</td></tr>") + psyRow
             + QStringLiteral("<tr><td>$Comments$</td></tr></table></body>")},
        // No top heading, no table: after the body's start, after the date's paragraph.
        {QStringLiteral("<body>\n<h2>T</h2>\n<p>$FIO$</p>\n<p>$DateT$</p>\n$Concl$\n</body>"),
         QStringLiteral("<body>\n") + instLine + QStringLiteral("<h2>T</h2>\n<p>$FIO$</p>\n<p>$DateT$</p>\n")
             + psyParagraph + QStringLiteral("$Concl$\n</body>")},
        // No markup at all: first and last.
        {QStringLiteral("[$FIO$][$Concl$]"), instLine + QStringLiteral("[$FIO$][$Concl$]") + psyParagraph},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddMissingHeadLines(c.concl, institution, psychologist), c.expected) << qPrintable(c.concl);
}

TEST_F(ConclusionDocumentTest, SexWrittenOutOptionalPartsDroppedFooterNamed)
{
    // The two known codes are written out as words, an empty sex stays empty, and any other value
    // is passed through unchanged.
    EXPECT_EQ(SexText(SexMale), QStringLiteral("мужской"));
    EXPECT_EQ(SexText(SexFemale), QStringLiteral("женский"));
    EXPECT_EQ(SexText(QString()), QString());
    EXPECT_EQ(SexText(QStringLiteral("?")), QStringLiteral("?"));

    const QString text = QStringLiteral("<table>\n<tr class=\"optional\"><td>A:</td><td>$A$</td></tr>\n"
                                        "<TR CLASS=\"optional\"><td>B:</td><td>$b$</td></TR>\n"
                                        "<tr><td>C:</td><td>$C$</td></tr>\n</table>\n"
                                        "<p align=\"center\" class=\"optional\"><b>$D$</b></p>\n");
    // An optional element goes only if its placeholder is in the list, compared regardless of case
    // ($b$ matches $B$), and the tag's own case does not matter. Optional $A$ stays because it is
    // not listed, and $C$ stays because its row is not optional. An empty list changes nothing.
    EXPECT_EQ(DropOptionalParts(text, {QStringLiteral("$B$"), QStringLiteral("$C$"), QStringLiteral("$D$")}),
              QStringLiteral("<table>\n<tr class=\"optional\"><td>A:</td><td>$A$</td></tr>\n"
                             "<tr><td>C:</td><td>$C$</td></tr>\n</table>\n"));
    EXPECT_EQ(DropOptionalParts(text, {}), text);
    // The name is trimmed and runs of spaces collapse to one before the time is added.
    EXPECT_EQ(FooterText(QStringLiteral(" Иванова  Мария "), QDateTime(QDate(2024, 3, 12), QTime(10, 15, 30))),
              QStringLiteral("Иванова Мария, 12.03.2024 10:15:30"));
}

TEST_F(ConclusionDocumentTest, TestThatCannotBeInterpretedSaysWhy)
{
    FakeReferenceData data = realReferenceData();
    // The calculation succeeds, yet the left hand's values cannot be interpreted. No conclusion
    // text may be read, and the document must say why and name the left hand.
    ASSERT_TRUE(result.DoCalculation(QStringLiteral("250/260/270"), QStringLiteral("100/600/700")));
    const QString document = result.CreateConcusionFile(tester(), testData(), QStringLiteral("/tmp/"), true, data);
    EXPECT_TRUE(data.textReads.isEmpty());
    EXPECT_TRUE(document.contains(QStringLiteral("не могут быть интерпретированы")));
    EXPECT_TRUE(document.contains(QStringLiteral("левой руки")));
    EXPECT_FALSE(document.contains(data.texts[5]));
    // The measures table shows dashes, never nan or inf.
    EXPECT_TRUE(document.contains(QStringLiteral("<span>—</span>")));
    EXPECT_FALSE(document.contains(QStringLiteral("nan"), Qt::CaseInsensitive));
    EXPECT_FALSE(document.contains(QStringLiteral("inf"), Qt::CaseInsensitive));

    // After a refusal the document shows no values of the earlier test.
    EXPECT_FALSE(result.DoCalculation(QStringLiteral("250"), QString()));
    data.templateReads.clear();
    const QString refused = result.CreateConcusionFile(tester(), testData(), QStringLiteral("/tmp/"), true, data);
    EXPECT_EQ(data.templateReads, QStringList{QStringLiteral("concl")});
    EXPECT_TRUE(refused.contains(QStringLiteral("Расчёт показателей")));
}

TEST_F(ConclusionDocumentTest, ReactTableHoldsTwentyPerRow)
{
    FakeReferenceData data = realReferenceData();
    ASSERT_TRUE(result.DoCalculation(numbers(45, 201), numbers(45, 301)));
    const QString tmpl = data.GetHTMLTemplates(QStringLiteral("react"));
    const QList<QStringList> template_ = tableCells(tmpl);
    // The right hand holds 201 to 245. Cell (r, c) holds reaction k = (r - 1) * 20 + c, e.g. row
    // 3, cell 5 gives k = 45 and 245. Cells past 45 keep the template's text.
    const QList<QStringList> rows = tableCells(FillReactTable(tmpl, result.rightHandReactions(), result.countStim()));
    // Rows 1-20, 21-40 and 41-45: the empty rows 61-100 are left out.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], template_[0]); // the header row is the template's own
    for (int r = 1; r <= 3; ++r) {
        ASSERT_EQ(rows[r].size(), 21);
        // The row's label too, the last one named by the reactions it holds.
        EXPECT_EQ(rows[r][0], r < 3 ? template_[r][0] : QStringLiteral("41–45"));
        for (int c = 1; c <= 20; ++c) {
            const int k = (r - 1) * 20 + c;
            EXPECT_EQ(rows[r][c], k <= 45 ? QString::number(200 + k) : template_[r][c]) << r << " " << c;
        }
    }
}

TEST_F(ConclusionDocumentTest, ReactTableShowsOnlyTheRowsTheTestHas)
{
    FakeReferenceData data = realReferenceData();
    const QString tmpl = data.GetHTMLTemplates(QStringLiteral("react"));
    const struct {
        int stimuli;
        int rows;              // header included
        const char* lastLabel; // the last row named by the reactions it holds
    } cases[] = {{1, 2, "1"},   {20, 2, "1–20"},  {21, 3, "21"},    {30, 3, "21–30"}, {40, 3, "21–40"},
                 {41, 4, "41"}, {50, 4, "41–50"}, {60, 4, "41–60"}, {99, 6, "81–99"}, {100, 6, "81–100"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(result.DoCalculation(numbers(c.stimuli, 201), numbers(c.stimuli, 301))) << c.stimuli;
        const QList<QStringList> rows = tableCells(
            FillReactTable(tmpl, result.rightHandReactions(), result.countStim()));
        EXPECT_EQ(rows.size(), c.rows) << c.stimuli;
        EXPECT_EQ(rows.last()[0], QString::fromUtf8(c.lastLabel)) << c.stimuli;
        for (int r = 1; r + 1 < rows.size(); ++r) // the full rows keep the template's labels
            EXPECT_EQ(rows[r][0], tableCells(tmpl)[r][0]) << c.stimuli;
    }
    // A label that is not a range is the template's business.
    const QString custom = QStringLiteral("<table><tr><th>h</th></tr><tr><th>Ряд 1</th><td><span/></td></tr></table>");
    ASSERT_TRUE(result.DoCalculation(numbers(1, 201), numbers(1, 301)));
    EXPECT_EQ(tableCells(FillReactTable(custom, result.rightHandReactions(), 1))[1][0], QStringLiteral("Ряд 1"));
}

TEST_F(ConclusionDocumentTest, OneHundredReactionsFillEveryReactCell)
{
    FakeReferenceData data = realReferenceData();
    // 101 reactions from 201. The table has room for 100, so row 5, cell 20 holds the 100th, 201 +
    // 99 = 300, and the 101st is not shown.
    ASSERT_TRUE(result.DoCalculation(numbers(101, 201), numbers(101, 201)));
    const QList<QStringList> rows = tableCells(
        FillReactTable(data.GetHTMLTemplates(QStringLiteral("react")), result.leftHandReactions(), result.countStim()));
    EXPECT_EQ(rows[5][20], QStringLiteral("300"));
    // A template with fewer rows keeps what it has and loses the rest, without failing.
    const QString twoRows = QStringLiteral("<table><tr><th>h</th></tr><tr><th>1</th><td><span/></td></tr></table>");
    // With one data row, only its one cell is filled, with the first reaction, 201; the other
    // reactions are dropped without failing.
    EXPECT_EQ(tableCells(FillReactTable(twoRows, result.leftHandReactions(), 100))[1][1], QStringLiteral("201"));
}

TEST_F(ConclusionDocumentTest, DistrTableFillsCellsZeroToEighteenOfRowOne)
{
    FakeReferenceData data = realReferenceData();
    const QList<QStringList> rows = tableCells(
        FillDistrTable(data.GetHTMLTemplates(QStringLiteral("distr")), result.RightHandDistribTime));
    ASSERT_EQ(rows.size(), 2);
    QStringList labels;
    QStringList counts;
    // Row 0 must hold the upper edge of each bin and row 1 the count of that bin, one column per
    // bin.
    for (int i = 0; i < DistribBins; ++i) {
        labels << QString::number(BinUpperEdge(i));
        counts << QString::number(result.RightHandDistribTime[i]);
    }
    EXPECT_EQ(rows[0], labels);
    EXPECT_EQ(rows[1], counts);
}

TEST_F(ConclusionDocumentTest, MeasTableRowsLeftRightMeanDifference)
{
    FakeReferenceData data = realReferenceData();
    // The averages 289.15 and 286.4 become 289 and 286. Their mean 287.775 becomes 288, and their
    // difference 2.75 becomes 3.
    result.AvgLeft = 289.15;
    result.AvgRight = 286.4;
    result.ModaLeft = 0.27;
    result.ModaRight = 0.27;
    // Without a left deviation, the left, mean and difference cells of column 2 all show dashes,
    // and only the right hand's calculated 42 remains.
    result.DevLeft = NoValue();
    const QString tmpl = data.GetHTMLTemplates(QStringLiteral("meas"));
    const QList<QStringList> header = tableCells(tmpl);
    const QList<QStringList> rows = tableCells(FillMeasTable(tmpl, result));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], header[0]);
    QStringList column1, column2, column3, column8;
    for (int r = 1; r <= 4; ++r) {
        ASSERT_EQ(rows[r].size(), 10);
        EXPECT_EQ(rows[r][0], header[r][0]);
        column1 << rows[r][1];
        column2 << rows[r][2];
        column3 << rows[r][3];
        column8 << rows[r][8];
    }
    EXPECT_EQ(column1, (QStringList{"289", "286", "288", "3"}));
    EXPECT_EQ(column2, (QStringList{"—", "42", "—", "—"}));
    // Equal modes give a mean of 0,27 and a difference of 0,00. Column 8 keeps the worked
    // example's 1,61 for both hands.
    EXPECT_EQ(column3, (QStringList{"0,27", "0,27", "0,27", "0,00"}));
    EXPECT_EQ(column8, (QStringList{"1,61", "1,61", "1,61", "0,00"}));
}

TEST_F(ConclusionDocumentTest, BrokenTableTemplateGivesANoteNotAFailure)
{
    // An unclosed table gives a note that names the «distr» template instead of failing, while an
    // empty template gives nothing.
    const QString note = FillDistrTable(QStringLiteral("<table><tr>"), result.RightHandDistribTime);
    EXPECT_TRUE(note.contains(QStringLiteral("«distr»")));
    EXPECT_TRUE(FillDistrTable(QString(), result.RightHandDistribTime).isEmpty());
    // An XML declaration in a template does not reach the document.
    const QString table = FillDistrTable(
        QStringLiteral("<?xml version=\"1.0\"?><table><tr><th>a &amp; b</th></tr><tr><td><span/></td></tr></table>"),
        result.RightHandDistribTime);
    EXPECT_FALSE(table.contains(QStringLiteral("<?xml")));
    EXPECT_TRUE(table.startsWith(QStringLiteral("<table>")));
    EXPECT_TRUE(table.contains(QStringLiteral("a &amp; b")));
}

// Fewer answered pairs than the minimum: every value that can be computed is still given, but
// no level and no conclusion text; at the minimum the conclusion comes back. Through the scorer,
// the calculator's document and the dynamics, with the default and a chosen minimum.
TEST(ConclusionMinimum, TooFewPairsGiveValuesWithoutAConclusion)
{
    const QStringList example = WorkedExample.split(u'/');
    // The first n reactions of the worked example. For zero it gives a lone slash, which the
    // calculation still accepts.
    const auto first = [&example](int n) { return n == 0 ? QStringLiteral("/") : example.mid(0, n).join(u'/'); };
    FakeReferenceData data = realReferenceData();
    struct Case {
        int minPairs;
        int pairs;
    };
    // clang-format off
    const Case cases[] = {
        {10, 0}, {10, 1}, {10, 9}, {10, 10},
        {5,  0}, {5,  1}, {5,  4}, {5,  5},
        {2,  1}, {2,  2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("minimum %1, pairs %2").arg(c.minPairs).arg(c.pairs).toStdString());
        // The minimum is reached when pairs equal it, e.g. 10 pairs at minimum 10 give a
        // conclusion.
        const bool enough = c.pairs >= c.minPairs;
        const QString tooFew =
            QStringLiteral("Мало ответов для заключения: %1 (нужно не меньше %2)").arg(c.pairs).arg(c.minPairs);

        // The empty third argument and the chosen minimum go to the scorer, whose result must be
        // valid even with no pairs.
        const ScoreResult scored = scoreTest(first(c.pairs), first(c.pairs), QString(), c.minPairs);
        ASSERT_TRUE(scored.ok());
        const TestScore& score = *scored.Score;
        EXPECT_EQ(score.tooFewPairs(), !enough);
        EXPECT_EQ(score.conclusionKey() != 0, enough);
        EXPECT_EQ(score.noConclusionReason(), enough ? QString() : tooFew);
        // The values are there all the same: one reaction has a mean and an index.
        EXPECT_EQ(HasValue(score.Right.Avg), c.pairs > 0);
        EXPECT_EQ(HasValue(score.meanUR()), c.pairs > 0);
        EXPECT_EQ(conclusionKeyForMeanUR(score.Right.UR, score.Left.UR) != 0, c.pairs > 0);

        TTestResult calculator;
        calculator.MinPairs = c.minPairs;
        // The calculator with the same minimum must agree with the scorer's key.
        ASSERT_TRUE(calculator.DoCalculation(first(c.pairs), first(c.pairs)));
        EXPECT_EQ(calculator.conclusionKey(), score.conclusionKey());
        const QString document = calculator.CreateConcusionFile(tester(), testData(), QStringLiteral("/tmp/"), true,
                                                                data);
        // The text the UR alone would select must not appear when there are too few pairs. If it
        // does appear, the minimum was ignored.
        const int valuesKey = conclusionKeyForMeanUR(score.Right.UR, score.Left.UR);
        const QString valuesText = valuesKey ? data.texts.value(valuesKey) : QString();
        if (enough) {
            EXPECT_TRUE(document.contains(valuesText));
            EXPECT_FALSE(document.contains(QStringLiteral("Мало ответов")));
        } else {
            EXPECT_TRUE(document.contains(tooFew)) << qPrintable(document.left(2000));
            if (!valuesText.isEmpty()) {
                EXPECT_FALSE(document.contains(valuesText)); // one reaction is no "very high" stability
            }
            // The measures table still holds the values (one reaction of 231 ms: its mean).
            if (c.pairs == 1) {
                // With one pair, the measures table still shows that reaction, 231, as the mean.
                EXPECT_TRUE(document.contains(QStringLiteral(">231<")));
            }
        }

        TTestData stored = testData();
        stored.Result_RightHand = first(c.pairs);
        stored.Result_LeftHand = first(c.pairs);
        // The stored test goes through the dynamics with the same minimum, and its level text must
        // begin with the same too-few message.
        const TDynamicsRow row = dynamicsRow(stored, c.minPairs);
        EXPECT_EQ(row.TooFewPairs, !enough);
        EXPECT_EQ(dynamicsLevelText(row).startsWith(QStringLiteral("Мало ответов")), !enough);
        if (!enough) {
            EXPECT_EQ(dynamicsLevelText(row), tooFew);
        }
    }
}

// The page of a test that cannot be calculated has the rows every conclusion has: the tester's
// age, sex and group (each only when known), the date, the psychologist and the note.
TEST(RefusedTestPage, KeepsTheTestersRows)
{
    // The default locale is switched here as the fixture does it, since this test has no fixture.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TConclusionHead head;
    head.Psychologist = QStringLiteral("Петрова А. В.");
    QTextDocument page;
    // The page is rendered as plain text, so the checks look at what is shown and not at the
    // markup.
    page.setHtml(refusedTestDocument(tester(), testData(), QStringLiteral("Ответы пустые!"), head));
    const QString text = page.toPlainText();
    for (const char* part :
         {"Ф. И. О.:", "Иванова Мария Петровна", "Возраст:", "34", "Пол:", "женский", "Группа:", "Диспетчеры",
          "Дата тестирования:", "Психолог:", "Петрова А. В.", "Примечание:", "После ночной смены", "Ответы пустые!"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << qPrintable(text);
    // Rows without a value are left out, as in the conclusion.
    TUser unknown = tester();
    unknown.Age = NoAge;
    unknown.Sex.clear();
    unknown.Group_Name.clear();
    // With age, sex and group unknown and no psychologist set, their labels must be absent, as in
    // the conclusion.
    page.setHtml(refusedTestDocument(unknown, testData(), QStringLiteral("Ответы пустые!")));
    for (const char* part : {"Возраст:", "Пол:", "Группа:", "Психолог:"})
        EXPECT_FALSE(page.toPlainText().contains(QString::fromUtf8(part))) << part;
}
