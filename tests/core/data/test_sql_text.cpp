// Reading SQL text: the script splitter and the ":NAME" rewriter share one scanner, so a ";" or a
// ":NAME" inside a quoted text, a quoted name or a comment counts for neither, and an unterminated
// quote or comment runs to the end of the text in both.

#include "data/FbStatement.h"
#include "data/SqlScript.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlScriptTest, splitsOnTheTerminatorInForce)
{
    const QString script = QStringLiteral("/* head; comment */ create table a (x varchar(10) default ';');\n"
                                          "-- line; comment\n"
                                          "insert into a values ('it''s; fine');\n"
                                          "SET SQL DIALECT 3;\n"
                                          "set term ^ ;\n"
                                          "create procedure p as begin insert into a values (1); end^\n"
                                          "set term ; ^\n"
                                          "commit;\n"
                                          "select 1 from rdb$database");
    const QStringList statements = splitSqlScript(script);
    ASSERT_EQ(statements.size(), 5) << qPrintable(statements.join(QStringLiteral("\n|\n")));
    EXPECT_EQ(statements.at(0), QStringLiteral("create table a (x varchar(10) default ';')"));
    EXPECT_EQ(statements.at(1), QStringLiteral("insert into a values ('it''s; fine')"));
    EXPECT_EQ(statements.at(2), QStringLiteral("create procedure p as begin insert into a values (1); end"));
    EXPECT_EQ(statements.at(3), QStringLiteral("commit"));
    EXPECT_EQ(statements.at(4), QStringLiteral("select 1 from rdb$database"));
}

TEST(StatementTextTest, namedParametersBecomePositions)
{
    struct Case {
        QString sql;
        QString text;
        QStringList names;
    };
    const Case cases[] = {
        {QStringLiteral("select * from t where a = :A and b = :b_2"),
         QStringLiteral("select * from t where a = ? and b = ?"),
         {QStringLiteral("A"), QStringLiteral("B_2")}},
        {QStringLiteral(
             "select test_id from testedusers_insert(:user_id, :datetest, :Result_RightHand,:Result_LeftHand, :comments)"),
         QStringLiteral("select test_id from testedusers_insert(?, ?, ?,?, ?)"),
         {QStringLiteral("USER_ID"), QStringLiteral("DATETEST"), QStringLiteral("RESULT_RIGHTHAND"),
          QStringLiteral("RESULT_LEFTHAND"), QStringLiteral("COMMENTS")}},
        {QStringLiteral("select ':x', \":y\" from t -- :z\nwhere k = :k /* :w */"),
         QStringLiteral("select ':x', \":y\" from t -- :z\nwhere k = ? /* :w */"),
         {QStringLiteral("K")}},
        {QStringLiteral("select 'it''s :no' from t where a = :a or b = :A"),
         QStringLiteral("select 'it''s :no' from t where a = ? or b = ?"),
         {QStringLiteral("A"), QStringLiteral("A")}},
    };
    for (const Case& c : cases) {
        const fb::PositionalSql positional = fb::toPositional(c.sql);
        EXPECT_EQ(positional.text, c.text);
        EXPECT_EQ(positional.names, c.names);
    }
}

TEST(SqlTextTest, quotesAndCommentsHideTerminatorsAndParametersFromBoth)
{
    struct Case {
        const char* what;
        QString sql;
        QStringList statements; // splitSqlScript
        QString positional;     // toPositional
        QStringList names;
    };
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    const Case cases[] = {
        {"unterminated quote", s("select ':a; from t"), {s("select ':a; from t")}, s("select ':a; from t"), {}},
        {"unterminated quoted name with a doubled quote",
         s("select \"x\"\":a; from t"),
         {s("select \"x\"\":a; from t")},
         s("select \"x\"\":a; from t"),
         {}},
        {"lone quote at the end", s("select :a, '"), {s("select :a, '")}, s("select ?, '"), {s("A")}},
        {"doubled quote inside a closed quote",
         s("select 'it''s; :x' from t where a = :a; select :b"),
         {s("select 'it''s; :x' from t where a = :a"), s("select :b")},
         s("select 'it''s; :x' from t where a = ?; select ?"),
         {s("A"), s("B")}},
        {"line comment to the end of the text",
         s("select :a -- ; :b"),
         {s("select :a -- ; :b")},
         s("select ? -- ; :b"),
         {s("A")}},
        {"line comment ends with its line",
         s("select :a -- c; :b\n; select :c"),
         {s("select :a -- c; :b"), s("select :c")},
         s("select ? -- c; :b\n; select ?"),
         {s("A"), s("C")}},
        {"unterminated block comment",
         s("select :a /* ; :b"),
         {s("select :a /* ; :b")},
         s("select ? /* ; :b"),
         {s("A")}},
        {"block comment whose star is its opening one",
         s("select /*/ ; :a"),
         {s("select /*/ ; :a")},
         s("select /*/ ; :a"),
         {}},
        {"closed block comment",
         s("select :a /* ; :b */; select :c"),
         {s("select :a /* ; :b */"), s("select :c")},
         s("select ? /* ; :b */; select ?"),
         {s("A"), s("C")}},
        {"quote inside a comment opens nothing",
         s("select :a -- it's\n; select :b"),
         {s("select :a -- it's"), s("select :b")},
         s("select ? -- it's\n; select ?"),
         {s("A"), s("B")}},
        {"comment marks inside quotes",
         s("select '--', :a; select '/*', :b"),
         {s("select '--', :a"), s("select '/*', :b")},
         s("select '--', ?; select '/*', ?"),
         {s("A"), s("B")}},
        {"a trailing comment is no statement",
         s("select :a; -- last :b"),
         {s("select :a")},
         s("select ?; -- last :b"),
         {s("A")}},
        {"a single dash at the end", s("select :a -"), {s("select :a -")}, s("select ? -"), {s("A")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitSqlScript(c.sql), c.statements) << c.what;
        const fb::PositionalSql positional = fb::toPositional(c.sql);
        EXPECT_EQ(positional.text, c.positional) << c.what;
        EXPECT_EQ(positional.names, c.names) << c.what;
    }
}

} // namespace
