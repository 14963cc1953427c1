/*
 * Keeps the shop's starting menu as a table in code and registers the two database tables that
 * hold the menu and the rights to it. registerMenuSchema() runs no SQL itself: it describes the
 * tables and hands seedMenu() to the schema. The seed copies shopMenuObjects() into AppObject,
 * adds the first administrator to employee_master and then grants him every object by copying the
 * codes into UserObject. The last step reads what the first one wrote, so their order matters.
 */
#include "MenuSchema.h"

#include "DataModule.h"
#include "platform/base/PasswordHash.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"

// The list is built on the first call and shared by all callers, who get a reference to the one
// static object. C++ makes that first construction thread-safe.
const QList<MenuObject> &shopMenuObjects()
{
    static const QList<MenuObject> objects = [] {
        // A null parent makes the row a group. The order number counts within one parent and
        // starts again at 1, so N7 with order 2 stands ahead of N2 with order 3, whatever their
        // codes suggest.
        struct Row { const char *no, *parent, *caption, *shortcut; int order; };
        // N7 and its order items are also what an old database gains by its
        // upgrade, with the same codes and order.
        const Row rows[] = {
            {"N1", nullptr, "前台业务(&F)", "", 1},
            {"NORMAL", "N1", "直接取件", "F2", 1},
            {"POSFRONT", "N1", "POS销售", "F3", 2},
            {"GET", "N1", "充值业务", "", 3},
            {"GETSEND", "N1", "赠送金额", "", 4},
            {"SEND", "N1", "赠送业务", "", 5},
            {"SEARCH", "N1", "单据检索", "F4", 6},
            {"RETURN", "N1", "退单业务", "", 7},

            {"N7", nullptr, "作业流程", "", 2},
            {"ORDER", "N7", "订单管理", "", 1},
            {"ORDERYS", "N7", "预收订单", "", 2},
            {"ORDERXP", "N7", "修片工序", "", 3},
            {"ORDERTS", "N7", "调色工序", "", 4},
            {"ORDERKP", "N7", "扩片工序", "", 5},
            {"ORDERYSCHECK", "N7", "预收结帐", "", 6},
            {"ORDERCHECK", "N7", "订单结帐", "", 7},

            {"N2", nullptr, "冲印业务(&P)", "", 3},
            {"ORDERPRICE", "N2", "预收业务", "", 1},
            {"ORDERPRICECHECK", "N2", "预收取件", "", 2},
            {"GETHANDLE", "N2", "待取整理", "", 3},
            {"HANDLECHECK", "N2", "整理取件", "", 4},
            {"HANDLEREMIND", "N2", "整理提醒", "", 5},
            {"WASH", "N2", "冲片业务", "", 6},
            {"CPKJ", "N2", "快捷冲片开单", "", 7},
            {"WASHCHECK", "N2", "冲片取件", "", 8},
            {"WORKSHOP", "N2", "车间出量", "", 9},
            {"BAD", "N2", "废片登记", "", 10},
            {"PHOTONUM", "N2", "照片数量统计", "", 11},

            {"N3", nullptr, "签单业务(&Q)", "", 4},
            {"SIGNMONEY", "N3", "金额签单", "", 1},
            {"SIGN", "N3", "数量签单", "", 2},
            {"CHECKSIGN", "N3", "签单结帐", "", 3},

            {"N4", nullptr, "会员管理(&M)", "", 5},
            {"SCORECARD", "N4", "优惠卡资料", "", 1},
            {"CARDPUBLISH", "N4", "优惠卡权益", "", 2},
            {"CARDMANAGE", "N4", "卡片管理", "", 3},
            {"FORMULA", "N4", "积分公式", "", 4},
            {"PAYSCORE", "N4", "积分支付", "", 5},
            {"STATICSCORE", "N4", "客户积分统计", "", 6},
            {"PRICESET", "N4", "会员定价", "", 7},

            {"N5", nullptr, "库存管理(&S)", "", 6},
            {"INSTOCK", "N5", "入库管理", "", 1},
            {"DISTRIBUTESTOCK", "N5", "调拨管理", "", 2},
            {"GOODSSTOCK", "N5", "库存统计", "", 3},
            {"STOCKSTATIC", "N5", "商品进销存合计", "", 4},

            {"N6", nullptr, "统计报表(&R)", "", 7},
            {"DAYREPORT", "N6", "日报表", "", 1},
            {"MONTHREPORT", "N6", "月报表", "", 2},
            {"GROUPSTATIC", "N6", "经营分组统计", "", 3},
            {"CUSTOMERANYLYSIS", "N6", "客户往来帐目分析", "", 4},
            {"CUSTOMERHISTORY", "N6", "消费历史", "", 5},
            {"STATIC", "N6", "数据处理", "", 6},

            {"N8", nullptr, "基本资料(&B)", "", 8},
            {"CUSTOMER", "N8", "客户资料", "", 1},
            {"GOODS", "N8", "商品资料", "", 2},
            {"EMPLOYEE", "N8", "员工资料", "", 3},
            {"SUPPLY", "N8", "供货商资料", "", 4},
            {"ACCOUNTITEM", "N8", "科目资料", "", 5},

            {"N9", nullptr, "系统维护(&X)", "", 9},
            {"SYSSET", "N9", "系统设置", "", 1},
            {"QXSZ", "N9", "授权设置", "", 2},
            {"CODESET", "N9", "密码设置", "", 3},
            {"BFSJK", "N9", "备份数据库", "", 4},
            {"UP", "N9", "数据导出", "", 5},
            {"RESET", "N9", "数据重算", "", 6},
        };
        QList<MenuObject> list;
        // Codes and shortcuts are plain ASCII, for which Latin-1 is enough; the Chinese captions
        // have to be read as UTF-8 or they would come out garbled. A group's parent becomes an
        // empty QString, which seedMenu() tests for.
        for (const Row &r : rows)
            list.append({QString::fromLatin1(r.no), r.parent ? QString::fromLatin1(r.parent) : QString(),
                         QString::fromUtf8(r.caption), QString::fromLatin1(r.shortcut), r.order});
        return list;
    }();
    return objects;
}

namespace {

void seedMenu(Connection &db)
{
    for (const MenuObject &o : shopMenuObjects()) {
        // A group's parent is stored as null and not as an empty text, so a query for the groups
        // has to test for null. Groups and windows both get the type 'MenuItem'; only the parent
        // tells them apart.
        db.exec(QStringLiteral("insert into AppObject(ObjNo, ObjParentNo, ObjCaption, ObjShortCut, ObjOrder, ObjType) "
                               "values (?, ?, ?, ?, ?, 'MenuItem')"),
                {o.ObjNo, o.ObjParentNo.isEmpty() ? QVariant() : QVariant(o.ObjParentNo), o.ObjCaption,
                 o.ObjShortCut, o.ObjOrder});
    }
    // The first administrator comes from the installation settings, so no
    // shop starts with a password everybody knows; only its hash is stored.
    const InstallSettings install = DataModule1 ? DataModule1->install() : InstallSettings{};
    // employee_master is not defined here, so it must exist before this seed runs. The same
    // AdminCode goes into UserObject.LoginNo below, which is declared with a width of 10.
    db.exec(QStringLiteral("insert into employee_master(empl_no, empl_name, code) values (?, ?, ?)"),
            {install.AdminCode, QStringLiteral("系统管理员"), PasswordHash::hash(install.AdminPassword)});
    // Copies whatever AppObject holds at this moment, hence after the loop. The table above gives
    // 65 rows, nine groups and 56 windows; an object added later needs its own UserObject row.
    db.exec(QStringLiteral("insert into UserObject(LoginNo, ObjNo) select ?, ObjNo from AppObject"), {install.AdminCode});
}

}

void registerMenuSchema()
{
    Schema &schema = Schema::instance();
    // A second call finds the name already claimed and leaves, so the tables and the seed are
    // registered once.
    if (!schema.claim(QStringLiteral("core-menu")))
        return;
    schema.addTable({QStringLiteral("AppObject"),
                     {textCol("ObjNo", 50), textCol("ObjParentNo", 50), textCol("ObjCaption", 50),
                      textCol("ObjShortCut", 50), intCol("ObjOrder"), textCol("ObjType", 50)},
                     {QStringLiteral("ObjNo")},
                     {{QStringLiteral("ObjParentNo")}},
                     QStringLiteral("菜单")});
    schema.addTable({QStringLiteral("UserObject"),
                     {follows(QStringLiteral("employee_master"), textCol("LoginNo", 10)), textCol("ObjNo", 50)},
                     {QStringLiteral("LoginNo"), QStringLiteral("ObjNo")}});
    schema.addSeed(seedMenu);
}
