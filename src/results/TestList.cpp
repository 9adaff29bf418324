/*
 * Helpers for a tester's list of stored tests. loadTestList reads every test row through the data
 * module. meanUROfTest scores a test without showing anything, giving only the mean UR or the
 * refusal. refusedTestDocument builds the HTML page shown in place of a conclusion when scoring is
 * refused.
 */
#include "results/TestList.h"

#include "data/MainDataModule.h"
#include "data/TestNote.h"
#include "results/ConclusionDocument.h"
#include "results/ResultLabels.h"
#include "results/TestScore.h"

#include <optional>

QVector<TTestData> loadTestList(TMain_DataModule& dataModule, int userId)
{
    // The refresh has to come first: it reopens the test list for this tester, and the loop then
    // walks that list from its first row.
    dataModule.RefreshTestedUsers(userId, NoKey, QString());
    QVector<TTestData> tests;
    TDataset& rows = dataModule.TestedUsers_IBQuery;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        TTestData test;
        // NoKey makes GetTestData read the row the query stands on, so each pass reads the row
        // that First or Next has just reached.
        test.Test_ID = NoKey; // the current row
        dataModule.GetTestData(test);
        tests.append(test);
    }
    return tests;
}

std::optional<double> meanUROfTest(const TTestData& test, ScoreRefusal* refusal)
{
    // The test's date label stands as the test name in the scorer's messages about damaged data,
    // and the minimum of pairs stays at scoreTest's default.
    const ScoreResult scored = scoreTest(test.Result_RightHand, test.Result_LeftHand, testDateTimeLabel(test.DateTest));
    if (!scored.ok()) {
        if (refusal)
            *refusal = scored.Refusal;
        return std::nullopt;
    }
    return scored.Score->meanUR();
}

QString refusedTestDocument(const TUser& user, const TTestData& test, const QString& reason,
                            const TConclusionHead& head)
{
    QString html = QStringLiteral("<html><head><title>Результаты тестирования</title></head><body>");
    if (!head.Institution.trimmed().isEmpty())
        html += QStringLiteral("<p align=\"center\"><b>") + head.Institution.trimmed().toHtmlEscaped()
            + QStringLiteral("</b></p>");
    html += QStringLiteral("<h2 align=\"center\">Результаты тестирования</h2>");
    // The tester's rows as every conclusion has them; a row without a value is left out there too.
    html += QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"3\">");
    const auto row = [&html](const QString& caption, const QString& value) {
        if (!value.trimmed().isEmpty())
            html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(caption, value.toHtmlEscaped());
    };
    row(QStringLiteral("Ф. И. О.:"), user.Name);
    // NoAge becomes an empty value, so the age row is dropped rather than showing the placeholder
    // number.
    row(QStringLiteral("Возраст:"), user.Age == NoAge ? QString() : QString::number(user.Age));
    row(QStringLiteral("Пол:"), ConclusionDocument::SexText(user.Sex));
    row(QStringLiteral("Группа:"), user.Group_Name);
    row(QStringLiteral("Дата тестирования:"), testDateTimeLabel(test.DateTest));
    row(QStringLiteral("Психолог:"), head.Psychologist.trimmed());
    if (head.PrintComments)
        row(QStringLiteral("Примечание:"), TestNote::shown(test.Comments, test.CommentsLength));
    html += QStringLiteral("</table>");
    // The reason is escaped like every other value, so the scorer's text shows literally even if
    // it contains markup characters.
    html += QStringLiteral("<p><font color=\"#800000\"><b>") + reason.toHtmlEscaped()
        + QStringLiteral("</b></font></p>");
    html += QStringLiteral("<p>Заключение по этому тестированию не составляется.</p></body></html>");
    return html;
}
