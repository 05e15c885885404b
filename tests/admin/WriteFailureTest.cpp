// Each write of the unit and candidate administration, driven into a full disk and
// into a database that cannot be written: the clerk reads what was not done and why
// in Chinese, the library's words wait behind the details, nothing is stored.

#include "WindowFixture.h"

#include "DatabaseFaults.h"
#include "ScriptedMessages.h"
#include "WindowChild.h"
#include "admin/frmCreateCode.h"
#include "admin/frmPersonOrder.h"
#include "admin/frmSubUnitSet.h"
#include "admin/frmUnitCodEdit.h"
#include "admin/frmUserUnitSet.h"
#include "core/common/FillFlxFromArray.h"
#include "core/common/UnitCodes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include "core/common/TextGrid.h"

#include <functional>
#include <memory>

using namespace quendal;
using platform::Answer;

namespace {

// Declared ahead because the callbacks in WritePath take the fixture by reference and the fixture
// is defined below them.
struct AdminWriteFailureTest;

// One write to test, split in two: prepare brings a window to the point where only saving is left,
// and write does just the save. The fault is in place during write alone, so anything that must
// succeed belongs in prepare.
struct WritePath {
    const char *name;
    QString title;
    QString lead;          // how the message begins: what was not done
    QStringList questions; // asked first, answered Yes
    std::function<void(AdminWriteFailureTest &)> prepare;
    std::function<void(AdminWriteFailureTest &)> write;
};

// The parameter is a pair of indexes, the first into writePaths(), the second into dbFaults(). The
// window member keeps the form alive from prepare to write.
struct AdminWriteFailureTest : WindowFixture, ::testing::WithParamInterface<std::tuple<int, int>> {
    std::unique_ptr<QWidget> window;

    // Loads the form on the fixture's state and hands it to window. The returned reference stays
    // valid because moving the unique_ptr does not move the form; a second call destroys the form
    // opened before.
    template <typename W>
    W &open()
    {
        auto w = std::make_unique<W>(state);
        w->LoadForm();
        EXPECT_FALSE(w->IsLoadError);
        w->show();
        W &opened = *w;
        window = std::move(w);
        return opened;
    }
    // The cast is unchecked: W must be the type that the same row's prepare gave to open().
    template <typename W>
    W &opened()
    {
        return *static_cast<W *>(window.get());
    }
    // The key comes from the level code through unitCodeOf; without a name, "001" is stored as
    // 单位001.
    void unit(const QString &lev, const QString &name = QString())
    {
        sql("insert into KDTB76 (DmCod,DmCpt,DmLevCod,Address) values (?,?,?,'某路1号')",
            {unitCodeOf(lev), name.isEmpty() ? QStringLiteral("单位") + lev : name, lev});
    }
    // An empty unitCode is bound as an invalid QVariant, so the column gets NULL and not an empty
    // string.
    void person(const QString &id, int order, const QString &unitCode = QString())
    {
        sql("insert into A01 (A00, A0101, A0199, A0115A) values (?, ?, ?, ?)",
            {id, QStringLiteral("姓名") + id, order, unitCode.isEmpty() ? QVariant() : QVariant(unitCode)});
    }
};

// Built on the first call, which the suite's instantiation makes before a fixture exists. The
// lambdas therefore capture nothing and get the fixture as an argument.
const QVector<WritePath> &writePaths()
{
    static const QVector<WritePath> paths = {
        {"ordering",
         "人员排序",
         "人员顺序没有保存：",
         {},
         [](AdminWriteFailureTest &t) {
             t.person("a", 1);
             t.person("b", 2);
             auto &w = t.open<frmPersonOrder>();
             w.Form_Activate();
             // Moving the selected row up leaves the form with an order that differs from the
             // stored one, so there is something to save.
             flxSetRow(child<TextGrid>(w, "FlexGrdPerson"), 2);
             w.FlexGrdPerson_Click();
             w.cmdUp_Click();
         },
         [](AdminWriteFailureTest &t) { t.opened<frmPersonOrder>().CmdSave_Click(); }},
        {"selection codes",
         "错误",
         "入选代码生成错误！请重新生成。\n",
         {},
         [](AdminWriteFailureTest &t) {
             t.person("a", 1);
             auto &w = t.open<frmCreateCode>();
             child<QLineEdit>(w, "txtQXYear")->setText("2026");
         },
         [](AdminWriteFailureTest &t) { t.opened<frmCreateCode>().cmdOK_Click(); }},
        {"this unit's settings",
         "本级单位设置",
         "本单位信息没有保存：",
         {},
         [](AdminWriteFailureTest &t) {
             t.unit("001", "旧单位");
             // The state is set by hand to agree with the row just inserted by SQL.
             t.state.UserUnitName = "旧单位";
             t.state.UserUnitCode = "001000000000000";
             auto &w = t.open<frmUserUnitSet>();
             // The same button has two roles: this click starts editing, and the one in write
             // saves.
             w.cmdOK_Click(); // 编辑
             // Only the first element names std::pair; the list's type is deduced from it and the
             // other braces convert to it.
             for (const auto &[name, text] : {std::pair{"txtUnitName", "新单位"}, {"txtAddress", "新路"},
                                              {"txtPostalCode", "654321"}, {"txtPhoneCode", "9"},
                                              {"txtPersonName", "新人"}})
                 child<QLineEdit>(w, name)->setText(text);
         },
         [](AdminWriteFailureTest &t) { t.opened<frmUserUnitSet>().cmdOK_Click(); }},
        {"subordinate units",
         "系统提示",
         "保存数据时出错：",
         {},
         [](AdminWriteFailureTest &t) {
             t.unit("001");
             t.unit("001001", "旧名");
             auto &w = t.open<frmSubUnitSet>();
             w.MSHFlexGrid1_Click(1, 1);
             child<QLineEdit>(w, "Text1")->setText("新名");
             // Clicking another cell after typing moves off the edited one before the save.
             w.MSHFlexGrid1_Click(1, 0);
         },
         [](AdminWriteFailureTest &t) { t.opened<frmSubUnitSet>().cmd_ok_Click(); }},
        {"re-parenting",
         "归口单位关系调整",
         "单位没有调整：",
         {"该操作将改变所选单位的上级单位属性"},
         [](AdminWriteFailureTest &t) {
             for (const char *lev : {"001", "001001", "001002"})
                 t.unit(lev);
             // Puts a person into 001002, the unit about to be moved, so the adjustment concerns a
             // unit in use.
             t.person("c", 1, "001002000000000");
             auto &w = t.open<frmUnitCodEdit>();
             for (const auto &[name, code] : {std::pair{"cmbUnitName", "001002|"}, {"cmbSuperiorUnit", "001001|"}}) {
                 QComboBox *combo = child<QComboBox>(w, name);
                 // The bar in the prefix ends the code: "001002|" does not match an item for a
                 // longer code such as 001002001. Without a match the combo keeps its selection.
                 for (int i = 0; i < combo->count(); ++i)
                     if (combo->itemText(i).startsWith(code))
                         combo->setCurrentIndex(i);
             }
         },
         [](AdminWriteFailureTest &t) { t.opened<frmUnitCodEdit>().cmdOK_Click(); }},
    };
    return paths;
}

TEST_P(AdminWriteFailureTest, SaysWhatWasNotDoneAndWhyAndStoresNothing)
{
    ASSERT_TRUE(DiskFull::available());
    const WritePath &path = writePaths()[std::get<0>(GetParam())];
    const DbFault &fault = dbFaults()[std::get<1>(GetParam())];
    path.prepare(*this);
    // Taken after prepare, so the rows it inserted count as the state that must survive.
    const QByteArray before = TestHome::fileDigest(home.dbPath());

    ScriptedMessages boxes;
    // Questions are queued ahead of the failure because the form asks them before it tries to
    // write.
    for (const QString &question : path.questions)
        boxes.expect(question, Answer::Yes);
    boxes.expect(path.lead + fault.reason);
    {
        // The inner block lifts the fault before the results are checked and the file is read
        // again.
        const ScopedDbFault inPlace(fault, db());
        path.write(*this);
    }
    // Must hold before last() is used. Re-parenting shows two boxes, its question and the failure;
    // the other rows show one.
    ASSERT_EQ(boxes.shown().size(), path.questions.size() + 1);
    const platform::MessageRequest &failure = boxes.shown().last();
    EXPECT_EQ(failure.title, path.title);
    EXPECT_TRUE(failure.details.contains(fault.libraryText)) << failure.details.toStdString();
    EXPECT_FALSE(failure.text.contains(fault.libraryText)) << failure.text.toStdString();
    // Comparing the whole file also catches a partly done write that a look at single rows could
    // miss.
    EXPECT_EQ(TestHome::fileDigest(home.dbPath()), before);
}

// Pairs every path with every fault. The ranges follow the table sizes, so a new row is tested
// without a change here.
INSTANTIATE_TEST_SUITE_P(EveryWrite, AdminWriteFailureTest,
                         ::testing::Combine(::testing::Range(0, int(writePaths().size())), ::testing::Range(0, int(dbFaults().size()))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>> &info) {
                             // GoogleTest accepts only letters, digits and underscores here: "this
                             // unit's settings" becomes this_unit_s_settings. The fault's name is
                             // appended unchanged, so it has to fit already.
                             std::string name = writePaths()[std::get<0>(info.param)].name;
                             for (char &c : name)
                                 if (c == ' ' || c == '\'' || c == '-')
                                     c = '_';
                             return name + "_" + dbFaults()[std::get<1>(info.param)].name;
                         });

} // namespace
