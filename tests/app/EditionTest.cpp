// The edition value UnitKind from the command line or the environment, and what it
// changes in the menus.
#include "WindowFixture.h"

#include "ScriptedMessages.h"
#include "app/FeatureWiring.h"
#include "core/shell/Startup.h"

#include <QAction>

using namespace quendal;

namespace {

// Sets or removes QUENDAL_UNIT_KIND for the lifetime of the object.
class ScopedUnitKindVariable {
public:
    // The old value is saved in the initialisers, before the body changes it. A null pointer
    // removes the variable, while "" sets it to an empty value; the cases below use both.
    explicit ScopedUnitKindVariable(const char *value)
        : m_had(qEnvironmentVariableIsSet(kName)), m_before(qgetenv(kName))
    {
        if (value)
            qputenv(kName, value);
        else
            qunsetenv(kName);
    }
    // m_had tells a variable that was unset from one that was set but empty, which m_before alone
    // could not.
    ~ScopedUnitKindVariable()
    {
        if (m_had)
            qputenv(kName, m_before);
        else
            qunsetenv(kName);
    }

private:
    static constexpr const char *kName = "QUENDAL_UNIT_KIND";
    bool m_had;
    QByteArray m_before;
};

} // namespace

// A bad value on the command line gives 2 and does not fall back to the environment: "--unit-kind
// 9" with the variable at "1" expects 2, not 1. An empty variable counts as a bad value, an unset
// one does not.
TEST(UnitKindSetting, TheCommandLineWinsOverTheEnvironmentAndABadValueIsNamedAndTwoHolds)
{
    struct Case {
        QStringList arguments; // after the program name
        const char *environment;
        int kind;
        const char *complaint; // on standard error; empty: none
    } cases[] = {
        {{}, nullptr, 2, ""},
        {{"--unit-kind", "1"}, nullptr, 1, ""},
        {{"--unit-kind=3"}, nullptr, 3, ""},
        {{"--home", "/tmp/x", "--unit-kind", "2"}, nullptr, 2, ""},
        {{}, "1", 1, ""},
        {{}, "3", 3, ""},
        {{"--unit-kind", "3"}, "1", 3, ""},
        {{"--unit-kind", "9"}, "1", 2, "\"9\""},
        {{"--unit-kind", "x"}, nullptr, 2, "\"x\""},
        {{"--unit-kind=0"}, nullptr, 2, "\"0\""},
        {{"--unit-kind"}, nullptr, 2, "--unit-kind"},
        {{}, "4", 2, "QUENDAL_UNIT_KIND"},
        {{}, "", 2, "QUENDAL_UNIT_KIND"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.arguments.join(' ').toStdString() << " / "
                                        << (c.environment ? c.environment : "(unset)"));
        // Lives for one round, so each case starts from the environment the test was started with.
        const ScopedUnitKindVariable variable(c.environment);
        testing::internal::CaptureStderr();
        // The program name goes first because the arguments in the table leave it out.
        const UnitKind kind = ResolveUnitKind(QStringList{"Quendal"} + c.arguments);
        const std::string complaint = testing::internal::GetCapturedStderr();
        EXPECT_EQ(static_cast<int>(kind), c.kind);
        if (*c.complaint) {
            EXPECT_NE(complaint.find(c.complaint), std::string::npos) << complaint;
            // The complaint must also name the value that is used instead.
            EXPECT_NE(complaint.find("2"), std::string::npos) << complaint;
        } else {
            EXPECT_EQ(complaint, "");
        }
    }
}

TEST_F(WindowFixture, WithUnitKindOneTheReviewTableItemsShowUnderPrintOutputAndNothingElseChanges)
{
    insertUnit("某研究所");
    QMap<int, QMap<QString, bool>> visible; // kind -> item -> shown
    // Each round is a complete start-up with its own AppState and connection name, on the same
    // program folder, so the kind is the only intended difference.
    for (int kind : {1, 2}) {
        ScriptedMessages boxes;
        AppState run;
        run.ProgramDir = state.ProgramDir;
        run.DbConnName = state.DbConnName + QString::number(kind);
        installFeatureWindows(run.Windows);
        Startup s(run);
        // Set before Main(), which builds the menus that are read below.
        s.setUnitKind(static_cast<UnitKind>(kind));
        ASSERT_TRUE(s.Main());
        EXPECT_EQ(static_cast<int>(run.UnitKind), kind);
        for (const MenuRow &row : MenuTable())
            visible[kind][row.name] = run.MainForm->menuItem(row.name)->isVisible();
        // Windows go before the connection, since they may still hold queries on it. The main
        // window's menu has been read by then.
        delete run.MainForm;
        deleteTopLevelWindows();
        removeConnection(run.DbConnName);
    }
    const QStringList review = {"Line4", "MnuPingShenBiao", "MnuFenZuPS"};
    for (const MenuRow &row : MenuTable()) {
        SCOPED_TRACE(row.name.toStdString());
        if (review.contains(row.name)) {
            EXPECT_EQ(row.menu, "MnuPrintOunt");
            EXPECT_TRUE(visible[1][row.name]);
            EXPECT_FALSE(visible[2][row.name]);
        } else {
            // Compares the two kinds with each other and not with a fixed value, so items hidden
            // under both pass.
            EXPECT_EQ(visible[1][row.name], visible[2][row.name]);
        }
    }
}
