#include "results/TestList.h"

#include "data/MainDataModule.h"
#include "data/TestNote.h"
#include "results/ResultLabels.h"
#include "results/TestScore.h"

#include <optional>

QVector<TTestData> loadTestList(TMain_DataModule& dataModule, int userId)
{
    dataModule.RefreshTestedUsers(userId, NoKey, QString());
    QVector<TTestData> tests;
    TDataset& rows = dataModule.TestedUsers_IBQuery;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        TTestData test;
        test.Test_ID = NoKey; // the current row
        dataModule.GetTestData(test);
        tests.append(test);
    }
    return tests;
}

std::optional<double> meanUROfTest(const TTestData& test, ScoreRefusal* refusal)
{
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
    html += QStringLiteral("<p><b>Ф. И. О.:</b> ") + user.Name.toHtmlEscaped() + QStringLiteral("</p>");
    html += QStringLiteral("<p><b>Дата тестирования:</b> ") + testDateTimeLabel(test.DateTest).toHtmlEscaped()
        + QStringLiteral("</p>");
    if (head.PrintComments && !test.Comments.isEmpty())
        html += QStringLiteral("<p><b>Примечание:</b> ")
            + TestNote::shown(test.Comments, test.CommentsLength).toHtmlEscaped() + QStringLiteral("</p>");
    html += QStringLiteral("<p><font color=\"#800000\"><b>") + reason.toHtmlEscaped()
        + QStringLiteral("</b></font></p>");
    html += QStringLiteral("<p>Заключение по этому тестированию не составляется.</p></body></html>");
    return html;
}
